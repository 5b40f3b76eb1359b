/*
 * Builds the table and column names, the advisory-lock keys and the SQL text of a database drive's
 * layout. Lock keys pack a file id and a lock kind into one number. The plain-file key hashes a
 * folded path, so every workstation derives the same key for the same file. SchemaSql makes the
 * shared tables when they are missing, and RecordTableSql makes one data file's record table with
 * its key indexes.
 */
#include "platform/DatabaseCatalogue.h"

namespace upfold::dbcatalogue {

std::string RecordTable(std::int32_t fileId) {
  return "rm_record_" + std::to_string(fileId);
}

std::string KeyColumn(int key) {
  return "k" + std::to_string(key);
}

std::int64_t LockKey(std::int32_t fileId, LockKind kind) {
  // Four keys per file give each kind its own slot: file 5 has 20 for open, 21 for write and 22
  // for read.
  return std::int64_t{fileId} * 4 + kind;
}

std::string LockKeySql(const std::string& fileIdColumn, LockKind kind) {
  // Mirrors LockKey inside SQL, e.g. "(file_id::int8 * 4 + 1)" for the write lock; the cast makes
  // the multiplication int8, so a large int4 id cannot overflow.
  return "(" + fileIdColumn + "::int8 * 4 + " + std::to_string(kind) + ")";
}

std::int32_t PlainFileLockKey(const std::string& foldedPath) {
  // Each byte is XORed in and then multiplied, wrapping modulo 2^32; the result is reinterpreted
  // as int32, so the key may be negative.
  std::uint32_t hash = 2166136261u;  // FNV-1a: the same on every workstation
  for (unsigned char c : foldedPath) hash = (hash ^ c) * 16777619u;
  return static_cast<std::int32_t>(hash);
}

// A missing records column is the single test for both added columns, so both ALTERs run together
// or not at all; IF NOT EXISTS on changes lets a catalogue that already has that column still be
// upgraded.
std::string SchemaSql() {
  return "CREATE TABLE IF NOT EXISTS rm_file(file_id serial PRIMARY KEY,"
         " path text NOT NULL UNIQUE, record_length integer NOT NULL,"
         " format_version integer NOT NULL, created_ns bigint NOT NULL"
         " DEFAULT (extract(epoch FROM clock_timestamp()) * 1000000000)::bigint,"
         " changes bigint NOT NULL DEFAULT 0, records bigint);"
         // A catalogue made before the stamp and the count were kept gets their columns. Only
         // then: ALTER TABLE locks the catalogue against every reader even when it changes
         // nothing, and the schema is run by every Create.
         " DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM information_schema.columns"
         " WHERE table_schema = current_schema() AND table_name = 'rm_file'"
         " AND column_name = 'records') THEN"
         " ALTER TABLE rm_file ADD COLUMN IF NOT EXISTS changes bigint NOT NULL DEFAULT 0;"
         " ALTER TABLE rm_file ADD COLUMN records bigint; END IF; END$$;"
         " CREATE TABLE IF NOT EXISTS rm_key(file_id integer NOT NULL"
         " REFERENCES rm_file ON DELETE CASCADE, key_no integer NOT NULL,"
         " seg_no integer NOT NULL, \"offset\" integer NOT NULL,"
         " length integer NOT NULL, type integer NOT NULL,"
         " nocase boolean NOT NULL, dups boolean NOT NULL,"
         " PRIMARY KEY(file_id, key_no, seg_no));"
         " CREATE SEQUENCE IF NOT EXISTS fs_version;"
         " CREATE TABLE IF NOT EXISTS fs_file(path text PRIMARY KEY, parent text NOT NULL,"
         " name text NOT NULL, is_dir boolean NOT NULL, bytes bytea,"
         " modified_ns bigint NOT NULL, version bigint NOT NULL);"
         // CREATE INDEX locks its table before it looks for the index: only when it is missing.
         " DO $$BEGIN IF to_regclass('fs_file_parent') IS NULL THEN"
         " CREATE INDEX IF NOT EXISTS fs_file_parent ON fs_file(parent); END IF; END$$";
}

std::string RecordTableSql(std::int32_t fileId, const std::vector<bool>& keyDuplicates) {
  const std::string table = RecordTable(fileId);
  // One column per key, k0 upward; an empty vector gives a table with only id and data.
  std::string columns;
  for (std::size_t k = 0; k < keyDuplicates.size(); ++k)
    columns += ", " + KeyColumn(static_cast<int>(k)) + " bytea NOT NULL";
  std::string sql =
      "CREATE TABLE " + table + "(id bigserial PRIMARY KEY, data bytea NOT NULL" + columns + ");";
  for (std::size_t k = 0; k < keyDuplicates.size(); ++k) {
    const std::string column = KeyColumn(static_cast<int>(k));
    // A key with duplicates gets a non-unique index on (key, id), so equal keys are ordered by id;
    // a key without them gets a unique index, so the server refuses a second equal key.
    sql +=
        keyDuplicates[k]
            ? "CREATE INDEX " + table + "_" + column + " ON " + table + "(" + column + ", id);"
            : "CREATE UNIQUE INDEX " + table + "_" + column + " ON " + table + "(" + column + ");";
  }
  return sql;
}

}  // namespace upfold::dbcatalogue
