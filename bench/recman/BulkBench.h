#pragma once

// recman_bench bulk [RECORDS [FOLDER]]: mfrec's load and dump against bare SQLite.
int RunBulkBench(int argc, char** argv);
