#pragma once
// The file layer the store opens its databases through: SQLite's default one, with the faults
// of StoreFaults.h injected when a test arms them. Private to engine/store.
namespace sl::storefaults {

// The registered name of the layer, for sqlite3_open_v2.
const char* VfsName();

}  // namespace sl::storefaults
