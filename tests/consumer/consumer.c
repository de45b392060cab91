/* Links against the installed library and checks a DVD job both ways. */
#include <stdio.h>
#include <string.h>

#include "vetro.h"

/* The job is a DVD stream that passes at first, then only its mux rate is lowered so it must be
   refused. A non-zero exit status reports a failure to the build that runs it. */
int main(void)
{
    mpeg_all_settings job;
    memset(&job, 0, sizeof job);
    job.video.video_type = 4;
    job.video.rate_mode = 1;
    job.video.bit_rate = 8000000.0;
    job.audio.audio_type = 5;
    job.audio.ac3_rate_index = 15;
    job.mux.mux_type = 4;
    job.mux.pack_size = 2048;
    job.mux.packets_per_pack = 1;
    job.mux.user_mux_rate = 25200;
    if (vetroAllCrossCheck(&job) != VETRO_RESULT_OK) {
        printf("consumer: DVD job refused: %s\n", vetroGetLastErrString());
        return 1;
    }
    /* 8000000 bit/s of video plus 448000 of audio needs 21498 units, so 21497 is one short. */
    job.mux.user_mux_rate = 21497;
    if (vetroAllCrossCheck(&job) != VETRO_RESULT_BITRATE_TOO_HIGH ||
        strncmp(vetroGetLastErrString(), "C001:", 5) != 0) {
        printf("consumer: slow DVD job not refused: %s\n", vetroGetLastErrString());
        return 1;
    }
    printf("consumer: ok\n");
    return 0;
}
