#pragma once

// recman_bench bulk [RECORDS [FOLDER]]: mfrec's load and dump against bare SQLite.
int RunBulkBench(int argc, char** argv);

// recman_bench copy URI [RECORDS]: mfrec copy each way between a folder and a database drive.
int RunCopyBench(int argc, char** argv);
