#pragma once
#include "server/store/Database.h"

namespace srv {

// Brings the schema to the newest version: each numbered migration not yet in schema_migrations runs once,
// in order, in its own transaction. Several servers starting at once on one database take turns.
void Migrate(Database& db);

// The newest schema version this program knows.
int LatestSchemaVersion();

}  // namespace srv
