# vetro-check --probe on discs made at test time by real authoring tools:
# the setup test makes them once per build tree.
set(disc_media ${CMAKE_CURRENT_BINARY_DIR}/disc-media)
add_test(NAME vetro_disc_media COMMAND ${VETRO_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/disc/make_discs.sh ${disc_media})
set_tests_properties(vetro_disc_media PROPERTIES FIXTURES_SETUP vetro_disc_media)
# The fuzz targets' replays read seeds from there.
set(VETRO_DISC_MEDIA ${disc_media} CACHE INTERNAL "")
set(VETRO_DISC_MEDIA_PREFIX "${media_prefix}" CACHE INTERNAL "")

# NAME RC LINES INPUTS GROUPS [LSDVD]: the answers for several inputs agree.
function(vetro_disc_agree_test name rc lines inputs groups)
  add_test(NAME vetro_disc_${name}
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:vetro-check> -DEMULATOR=${emulator} -DDIR=${disc_media}
            -DPREFIX=${media_prefix} -DINPUTS=${inputs} -DRC=${rc} -DLINES=${lines} -DGROUPS=${groups} -DLSDVD=${ARGN}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/disc/disc_agree.cmake)
  set_property(TEST vetro_disc_${name} APPEND PROPERTY FIXTURES_REQUIRED vetro_disc_media)
  vetro_test_environment(vetro_disc_${name})
endfunction()

# The folder (and the folder above it, and its names in lower case), both
# images and the files dvdauthor was given read alike, title by title; the
# IFO's titles and times are lsdvd's. The image of ISO 9660 alone is read
# as the others, and refused: a player reads a DVD by its UDF (V002).
vetro_disc_agree_test(dvd_agree 1 18 "udf.iso|dvd|dvd/VIDEO_TS|lower|iso9660.iso|a.mpg|b.mpg|c.mpg"
  "0,3,6,9,12,15|1,4,7,10,13,16|2,5,8,11,14,17" ${disc_media}/lsdvd.xml)
# Each track of a .bin, by its cue sheet or alone, reads as the file
# vcdimager was given.
vetro_disc_agree_test(vcd_agree 0 5 "vcd.cue|bin_alone/videocd.bin|v.mpg" "0,1,2,3,4")
vetro_disc_agree_test(svcd_agree 0 2 "svcd.cue|s.mpg" "0,1")

function(vetro_disc_tool_test name rc)
  vetro_tool_test(${name} ${rc} ${ARGN})
  set_property(TEST vetro_check_${name} APPEND PROPERTY FIXTURES_REQUIRED vetro_disc_media)
endfunction()
set(d ${media_prefix}${disc_media})
vetro_disc_tool_test(disc_dvd_text 0 ARGS --probe ${d}/udf.iso
  EXPECT "^disc: [^\n]*udf.iso: DVD-Video image \\(UDF\\), 3 titles, 1089 sectors of 2048 bytes; dvd5 leaves 2294015 sectors; dvd9 leaves 4170623 sectors\n"
         "disc: title 1: title set 1, its title 1, 2 chapters, 2 cells, 0:00:02 and 0 frames at 25 frames/s in the IFO\n"
         "disc: title 3: title set 2, its title 1, 1 chapter, 1 cell, 0:00:02 and 0 frames at 25 frames/s in the IFO\n"
         "title 1:\naccepted\ntitle 2:\naccepted\ntitle 3:\naccepted\n$")
# Every file of the folder counts in whole sectors, a part of one too.
vetro_disc_tool_test(disc_folder_sectors 0 ARGS --probe ${d}/stray_file
  EXPECT "stray_file: VIDEO_TS folder, 3 titles, 633 sectors of 2048 bytes; dvd5 leaves 2294471 sectors; dvd9 leaves 4171079 sectors\n")
vetro_disc_tool_test(disc_svcd_text 0 ARGS --probe ${d}/svcd.cue
  EXPECT "svcd.cue: SVCD 1.0 image, 1 track, 704 sectors of 2352 bytes; cd74 leaves 332296 sectors; cd80 leaves 359296 sectors\n"
         "disc: track 2: MPEG2/AVSEQ01.MPG, 104 sectors from sector 450\ntrack 2:\naccepted\n$")
vetro_disc_tool_test(disc_vcd_json_per_stream 0 ARGS --json --probe ${d}/vcd.cue
  EXPECT "^{\"accepted\": true, [^\n]*\"stream\": \"track 2\", \"disc\": {[^\n]*\"format\": \"vcd\"[^\n]*}\n{\"accepted\": true, [^\n]*\"stream\": \"track 3\"[^\n]*}\n$")
# A disc is judged as its own format without --as, and an --as naming
# another is refused.
vetro_disc_tool_test(disc_judged_as_its_format 1 ARGS --json --probe ${d}/odd_size
  EXPECT "^{\"accepted\": false, [^\n]*\"F011:A picture size DVD does not have[^\n]*\"as\": \"DVD\"")
vetro_disc_tool_test(disc_as_another_format 2 ARGS --probe ${d}/udf.iso --as svcd
  EXPECT "^vetro-check: --as: '[^']*udf.iso' is a DVD disc, not SVCD\n$")
# Bad discs: exit 2 with the path and the reason.
vetro_disc_tool_test(disc_truncated_iso 2 ARGS --probe ${d}/truncated.iso
  EXPECT "--probe '[^']*truncated.iso': the image ends inside VTS_01_0.BUP \\(1000000 bytes; it needs 1531904\\): the image is cut")
vetro_disc_tool_test(disc_missing_bin 2 ARGS --probe ${d}/missing_bin.cue
  EXPECT "missing_bin.cue': the cue sheet names 'gone.bin', which is not there")
vetro_disc_tool_test(disc_no_video_ts 2 ARGS --probe ${d}/no_video_ts.iso
  EXPECT "no_video_ts.iso': an image without a VIDEO_TS folder: no DVD-Video")
vetro_disc_tool_test(disc_data_cd 2 ARGS --probe ${d}/data_cd.bin EXPECT "data_cd.bin': a data CD image: no VCD/INFO.VCD nor SVCD/INFO.SVD")
# The image as a player reads it: genisoimage -dvd-video's is as the book
# lays it out; xorriso's has no UDF and each backup before its IFO; an
# image of lower-case names is found by no player.
vetro_disc_tool_test(disc_image_as_authored 0 ARGS --probe ${d}/udf.iso REJECT "V00[2-6]")
vetro_disc_tool_test(disc_image_iso9660_alone 1 ARGS --probe ${d}/iso9660.iso
  EXPECT "title 1:\nV002:A DVD-Video image without UDF: players and libdvdread read a DVD's files by its UDF\nrefused: 1 failure\n"
         "warning: disc: V004:The files of VTS_01 out of the order the DVD-Video book lays them in: VTS_01_0.BUP lies before VTS_01_1.VOB\n"
         "warning: disc: V005:A backup in the ECC block of its information file: VIDEO_TS.BUP and VIDEO_TS.IFO")
vetro_disc_tool_test(disc_image_lower_names 1 ARGS --json --probe ${d}/lower.iso
  EXPECT "\"tag\": \"V003\", \"family\": \"disc\", \"severity\": \"failure\", \"message\": \"V003:Names in VIDEO_TS a player does not find, 8 of them, the first video_ts.bup"
         "\"tag\": \"V006\", \"family\": \"disc\", \"severity\": \"warning\"")
# A Video CD's entry points: vcdimager's start pictures; one moved inside a
# group of pictures starts none.
vetro_disc_tool_test(disc_vcd_entries_as_written 0 ARGS --probe ${d}/vcd.cue REJECT "V00")
vetro_disc_tool_test(disc_vcd_entry_off_picture 0 ARGS --probe ${d}/bad_entry/videocd.bin
  EXPECT "warning: disc: V007:Entry points where no picture starts: entry 1 at sector 500: a player that jumps there shows nothing whole until the next I picture")
vetro_disc_tool_test(disc_vcd_too_many_entries 1 ARGS --probe ${d}/many_entries/videocd.bin
  EXPECT "track 2:\nV008:More entry points than a Video CD has: 501, at most 500\n")
# The navigation packs as dvdauthor writes them, and each edited: a player
# seeks by them.
vetro_disc_tool_test(disc_navigation_as_authored 0 ARGS --probe ${d}/two_files REJECT "V01")
vetro_disc_tool_test(disc_navigation_empty_dsi 1 ARGS --probe ${d}/nav_empty_dsi
  EXPECT "title 1:\nV010:Navigation packs left empty, as a multiplexer writes them before authoring at byte offset 70656: a DSI of zeros at sector 34")
vetro_disc_tool_test(disc_navigation_own_sector 1 ARGS --probe ${d}/nav_own_sector
  EXPECT "title 1:\nV011:Navigation packs that name another sector as their own at byte offset 70656: nv_pck_lbn 35 in the DSI at sector 34")
vetro_disc_tool_test(disc_navigation_next_vobu 1 ARGS --probe ${d}/nav_next_vobu
  EXPECT "title 1:\nV012:VOBU pointers that lead elsewhere at byte offset 1024: next_vobu 30 at sector 0, the next VOBU 34 sectors on")
# The seek tables as dvdauthor writes them (NTSC over 40 s in three cells,
# film, and a title of two VOBs), and each edited: a player seeks by them.
# The cells start closed GOPs, or open ones no B picture leads (dvd's
# second chapter); a stream of B pictures cut at a chapter does not.
vetro_disc_tool_test(disc_seek_tables_as_authored 0 ARGS ${d}/dvd ${d}/ntsc ${d}/two_files REJECT "V01|V02[2-6]")
vetro_disc_tool_test(disc_cell_open_gop 0 ARGS --probe ${d}/open_gop
  EXPECT "warning: title 1: V026:Cells a player's seek lands in mid-picture at byte offset [0-9]+: cell 2 \\(sector [0-9]+\\) starts an open GOP whose B pictures refer to the cell before; each cell starts with a sequence header and a closed GOP\n")
vetro_disc_tool_test(disc_seek_vobu_map 1 ARGS --probe ${d}/seek_vobu_map
  EXPECT "title 1:\nV014:A VOBU address map that is not the title's VOBUs, 2 times, the first at byte offset 69632: the map lists sector 35 where the VOBU in cell 1 is at sector 34;"
         "title 2:\naccepted\n")
vetro_disc_tool_test(disc_seek_time_map 1 ARGS --probe ${d}/seek_time_map
  EXPECT "title 1:\nV015:Time map entries at VOBUs that do not play their time at byte offset 69632: entry 1 \\(1 s\\) names sector 81, the VOBU playing then is at sector 34;"
         "title 2:\naccepted\n")
# The tables against each other and the book's limits (each case in
# disc/ifo_cases.md): a chapter at a program its chain lacks refuses the
# titles of its set, a title of 10 angles every title of the disc.
vetro_disc_tool_test(disc_tables_chapter 1 ARGS --probe ${d}/tables_chapter
  EXPECT "title 1:\nV018:VTS_01_0.IFO: Chapters at program chains or programs the title set does not have: title 1 of the set, chapter 2 at program 3 of program chain 1, which has 2; each chapter names a program of a program chain of the set\nrefused: 1 failure\ntitle 2:\nV018:[^\n]*\nrefused: 1 failure\ntitle 3:\naccepted\n")
vetro_disc_tool_test(disc_tables_angles 1 ARGS --probe ${d}/tables_angles
  EXPECT "title 3:\nV024:VIDEO_TS.IFO: Titles of no angle or of more than 9: title 1 of 10 angles; a title has 1 to 9 angles\nrefused: 1 failure\n")
# What the IFO claims of a title's streams against what they are.
vetro_disc_tool_test(disc_claims_two_audio 1 ARGS --probe ${d}/claims_two_audio
  EXPECT "title 1:\nV021:The IFO declares 2 audio streams, the title holds 1: a player offers one that is not there\nrefused: 1 failure\n")
vetro_disc_tool_test(disc_claims_wide_ntsc 1 ARGS --probe ${d}/claims_wide_ntsc
  EXPECT "title 1:\nV020:The IFO describes the video otherwise than the stream holds it: 525 lines where the stream's frame rate is of 625; 16:9 where the stream's sequence header says 4:3 \\(a player sets up its decoder by the IFO\\)\n")
# A menu has one audio and one subpicture stream at most.
vetro_disc_tool_test(disc_menu_two_audio 1 ARGS --probe ${d}/menu_audio
  EXPECT "title 1:\naccepted\nmenu of title set 1:\nV009:A menu with more streams than a menu has: 2 audio and 0 subpicture streams, where the DVD Book gives a menu one of each\n"
         "V023:VTS_01_0.IFO: More streams than the book allows: the menus' 2 audio streams; a menu has at most 1 audio and 1 subpicture stream\nrefused: 2 failures\n")
# Work bounded by the disc, not by its tables: a title its titles repeat is
# read once, and none past four times the disc's size.
vetro_disc_tool_test(disc_hostile_tables 2 ARGS --probe ${d}/hostile
  EXPECT "^disc: [^\n]*hostile: VIDEO_TS folder, 1000 titles"
         "\ndisc: title 2: title set 1, its title 1, the same program chain as title 1\n"
         "\ntitle 1000:\nthe same stream as title 1: its answer holds\n"
         "vetro-check: title 1: not judged: reading it would take the bytes read to 221429760, past 4 times the disc's [0-9]+: its tables claim more than the disc holds")
set_tests_properties(vetro_check_disc_hostile_tables PROPERTIES TIMEOUT 60)
vetro_disc_tool_test(disc_ifo_past_vob 2 ARGS --probe ${d}/past_vob
  EXPECT "past_vob': VTS_01_0.IFO: title 1, cell 2 ends at sector 177, past the title VOBs' 97 sectors")
vetro_disc_tool_test(disc_no_title_vobs 2 ARGS --probe ${d}/no_title_vobs
  EXPECT "no_title_vobs': title set 2 has no title VOBs \\(VTS_02_1.VOB\\)")
# A VOB file over 1 GiB refuses the titles it holds; a scrambled title is
# named, the others still judged.
vetro_disc_tool_test(disc_big_vob 1 ARGS --probe ${d}/big_vob
  EXPECT "title 2:\naccepted\ntitle 3:\nV001:VTS_02_1.VOB holds 1100000000 bytes, more than a VOB file may \\(1 GiB, 524288 sectors\\)\nrefused: 1 failure\n$")
vetro_disc_tool_test(disc_scrambled_title 2 ARGS --probe ${d}/scrambled
  EXPECT "title 2:\naccepted\n"
         "vetro-check: --probe '[^']*scrambled' title 3: its packs are scrambled \\(the packet of stream 0xE0 at byte offset 2062 is scrambled")
# A title's SCR that starts again at a cell boundary is said, not held
# against it (no F031); a menu is judged apart. The IFO's time against the pictures.
vetro_disc_tool_test(disc_cell_restart_and_menu 0 ARGS --probe ${d}/two_files
  EXPECT "disc: menu of title set 1: VTS_01_0.VOB\ntitle 1:\naccepted\nmenu of title set 1:\naccepted\n"
         "note: title 1: the SCR starts again at a cell boundary \\(byte offset [0-9]+\\), as it may between cells"
  REJECT "SCR goes backwards|overflows|F031")
vetro_disc_tool_test(disc_ifo_time 0 ARGS --probe ${d}/wrong_time
  EXPECT "warning: title 1: the IFO gives a playback time of 125 frames at 25 frames/s, 5.000 s; the VOBs show 50 frames \\(50 pictures\\), 2.000 s")

vetro_disc_tool_test(disc_angle_block 0 ARGS --probe ${d}/angles
  EXPECT "disc: title 1: title set 1, its title 1, 2 chapters, 1 cell of the first angle \\(1 of other angles left\\), 0:00:02 and 0 frames at 25 frames/s in the IFO\n"
         "warning: title 1: the IFO gives a playback time of 50 frames at 25 frames/s, 2.000 s; the VOBs show [0-9]+ frames \\([0-9]+ pictures\\), 1.[0-9]+ s")

# Every title's time, chapters and cells as libdvdread reads them, and the
# frames its pictures show (PAL 3 s and 12 frames; NTSC over half a minute;
# film with soft pulldown); damaged IFOs read from their backups.
add_test(NAME vetro_disc_ifo_agree
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:vetro-check> -DEMULATOR=${emulator} -DDIR=${disc_media}
          -DPREFIX=${media_prefix} "-DDISCS=dvd|udf.iso|no_bup.iso|pal_frames|ntsc|zeroed_vts|zeroed_vmg|zeroed_vts.iso"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/disc/ifo_agree.cmake)
set_property(TEST vetro_disc_ifo_agree APPEND PROPERTY FIXTURES_REQUIRED vetro_disc_media)
vetro_test_environment(vetro_disc_ifo_agree)
# A damaged IFO read from its backup, named with it; both damaged, refused
# naming both; a backup that differs, and backups missing, in a folder and
# an image.
vetro_disc_tool_test(disc_ifo_from_backup 0 ARGS --probe ${d}/zeroed_vts
  EXPECT "warning: disc: VTS_02_0.IFO: not a title set's information file \\(no DVDVIDEO-VTS\\): read from its backup VTS_02_0.BUP\n"
         "disc: [^\n]*zeroed_vts: VIDEO_TS folder, 3 titles")
vetro_disc_tool_test(disc_manager_from_backup 0 ARGS --probe ${d}/zeroed_vmg
  EXPECT "warning: disc: VIDEO_TS.IFO: not a video manager's information file \\(no DVDVIDEO-VMG\\): read from its backup VIDEO_TS.BUP\n"
         "disc: [^\n]*zeroed_vmg: VIDEO_TS folder, 3 titles")
vetro_disc_tool_test(disc_image_ifo_from_backup 0 ARGS --probe ${d}/zeroed_vts.iso
  EXPECT "warning: disc: VTS_02_0.IFO: not a title set's information file \\(no DVDVIDEO-VTS\\): read from its backup VTS_02_0.BUP\n"
         "disc: [^\n]*zeroed_vts.iso: DVD-Video image \\(UDF\\), 3 titles")
vetro_disc_tool_test(disc_ifo_and_backup_damaged 2 ARGS --probe ${d}/zeroed_both
  EXPECT "zeroed_both': VTS_02_0.IFO: not a title set's information file \\(no DVDVIDEO-VTS\\); its backup VTS_02_0.BUP: not a title set's information file")
vetro_disc_tool_test(disc_backup_differs 0 ARGS --probe ${d}/wrong_time
  EXPECT "warning: disc: VTS_01_0.IFO and its backup VTS_01_0.BUP differ \\(12288 and 12288 bytes, the first difference at byte [0-9]+\\): the IFO is read\n")
vetro_disc_tool_test(disc_no_backups 0 ARGS --probe ${d}/no_bup
  EXPECT "warning: disc: VIDEO_TS.BUP, VTS_01_0.BUP, VTS_02_0.BUP are missing: a damaged IFO would have no backup to be read from\n")
vetro_disc_tool_test(disc_image_no_backups 0 ARGS --probe ${d}/no_bup.iso
  EXPECT "warning: disc: VIDEO_TS.BUP, VTS_01_0.BUP, VTS_02_0.BUP are missing: a damaged IFO would have no backup to be read from\n")
vetro_disc_tool_test(disc_clean_backups 0 ARGS --probe ${d}/udf.iso REJECT "BUP")

# Several inputs: one answer each, in order, the exit status the worst.
vetro_disc_tool_test(several_inputs_one_bad 2 ARGS --json ${d}/v.mpg ${d}/gone.mpg ${d}/svcd.cue
  EXPECT "^{\"accepted\": true, [^\n]*\"file\": \"[^\"]*v.mpg\"[^\n]*}\n{\"accepted\": true, [^\n]*\"stream\": \"track 2\"[^\n]*}\nvetro-check"
         "vetro-check: --probe: cannot open '[^']*gone.mpg'")
vetro_disc_tool_test(several_inputs_options_apply_to_each 1 ARGS --show ${d}/v.mpg --mux-units 3000 ${d}/s.mpg
  EXPECT "probe: [^\n]*v.mpg: MPEG-1 packs[^\n]*\n.*mux:   vcd \\(1\\), mux rate 3000 units.*refused.*probe: [^\n]*s.mpg: MPEG-2 packs.*mux:   svcd \\(3\\), mux rate 3000 units")
vetro_disc_tool_test(inputs_beside_probe 2 ARGS --probe ${d}/v.mpg ${d}/s.mpg
  EXPECT "inputs given both as --probe and as operands")

# The readers through their seam, on the same discs.
vetro_add_gtest(vetro_disc_input_tests disc/disc_input_test.cpp)
target_link_libraries(vetro_disc_input_tests PRIVATE vetro_disc_input vetro_udf vetro_cue vetro_ifo)
vetro_add_gtest(vetro_ifo_oracle_tests disc/ifo_oracle_test.cpp)
target_link_libraries(vetro_ifo_oracle_tests PRIVATE vetro_disc_input)
# The tool's pipeline opens a disc once, then reads each of its streams.
vetro_add_gtest(vetro_input_once_tests tool/input_once_test.cpp)
target_link_libraries(vetro_input_once_tests PRIVATE vetro_check_probe)
foreach(t IN ITEMS vetro_disc_input_tests vetro_ifo_oracle_tests vetro_input_once_tests)
  set_property(TEST ${t} APPEND PROPERTY FIXTURES_REQUIRED vetro_disc_media)
  set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT "VETRO_DISC_MEDIA=${media_prefix}${disc_media}")
endforeach()
