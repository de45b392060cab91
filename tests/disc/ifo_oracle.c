/* A second reading of a DVD-Video's titles, by libdvdread, built with the
   host's compiler when the test discs are made and never shipped: per
   title its title set, its number there, chapters, angles, the playback
   time's BCD fields and frame rate, each cell's sectors and time, its
   program chain's time map (its unit and entries, the discontinuity flag
   left off) and its title set's VOBU address map; and, as "log" lines,
   what libdvdread itself logs of the fields it doubts, with "open failed"
   where it refuses a file.
   libdvdread prints notes of its own on standard output: the reading goes
   to a file.
     ifo_oracle DISC OUT */
#include <stdarg.h>
#include <stdio.h>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

static int bcd(unsigned v) { return (int)((v >> 4) * 10 + (v & 15)); }

static FILE *out;

static void logged(void *priv, dvd_logger_level_t level, const char *format, va_list args) {
    (void)priv;
    (void)level;
    fprintf(out, "log ");
    vfprintf(out, format, args);
    fprintf(out, "\n");
}

static void put_time(const dvd_time_t *t) {
    const unsigned code = t->frame_u >> 6;
    fprintf(out, " %d %d %d %d %d", bcd(t->hour), bcd(t->minute), bcd(t->second), bcd(t->frame_u & 0x3F),
           code == 1 ? 25 : code == 3 ? 30 : 0);
}

int main(int argc, char **argv) {
    if (argc != 3 || (out = fopen(argv[2], "w")) == NULL) return 2;
    const dvd_logger_cb logger = {logged};
    dvd_reader_t *dvd = DVDOpen2(NULL, &logger, argv[1]);
    if (dvd == NULL) return 1;
    ifo_handle_t *vmg = ifoOpen(dvd, 0);
    if (vmg == NULL) {
        fprintf(out, "log open failed: VIDEO_TS.IFO\n");
        return 1;
    }
    const tt_srpt_t *titles = vmg->tt_srpt;
    for (int i = 0; i < titles->nr_of_srpts; ++i) {
        const title_info_t *t = &titles->title[i];
        ifo_handle_t *vts = ifoOpen(dvd, t->title_set_nr);
        if (vts == NULL) {
            fprintf(out, "log open failed: title set %d\n", t->title_set_nr);
            return 1;
        }
        const int pgcn = vts->vts_ptt_srpt->title[t->vts_ttn - 1].ptt[0].pgcn;
        const pgc_t *pgc = vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
        fprintf(out, "title %d %d %d %d %d", i + 1, t->title_set_nr, t->vts_ttn, t->nr_of_ptts, t->nr_of_angles);
        put_time(&pgc->playback_time);
        fprintf(out, " %d\n", pgc->nr_of_cells);
        for (int c = 0; c < pgc->nr_of_cells; ++c) {
            const cell_playback_t *cell = &pgc->cell_playback[c];
            fprintf(out, "cell %u %u", cell->first_sector, cell->last_sector);
            put_time(&cell->playback_time);
            fprintf(out, "\n");
        }
        const vts_tmapt_t *tmapt = vts->vts_tmapt;
        if (tmapt != NULL && pgcn <= tmapt->nr_of_tmaps) {
            const vts_tmap_t *map = &tmapt->tmap[pgcn - 1];
            fprintf(out, "time_map %d", map->tmu);
            for (int e = 0; e < map->nr_of_entries; ++e) fprintf(out, " %u", map->map_ent[e] & 0x7FFFFFFFu);
            fprintf(out, "\n");
        }
        const vobu_admap_t *admap = vts->vts_vobu_admap;
        if (admap != NULL) {
            fprintf(out, "vobu_map");
            for (unsigned e = 0; e < (admap->last_byte + 1 - VOBU_ADMAP_SIZE) / 4; ++e)
                fprintf(out, " %u", admap->vobu_start_sectors[e]);
            fprintf(out, "\n");
        }
        ifoClose(vts);
    }
    ifoClose(vmg);
    DVDClose(dvd);
    return fclose(out) == 0 ? 0 : 1;
}
