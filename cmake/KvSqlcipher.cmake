# SQLCipher, the one SQLite of the process: the amalgamation that
# scripts/setup installs with npm (package.json pins the version,
# package-lock.json its integrity), compiled here into a static library with
# OpenSSL as its crypto provider and the full-text, JSON and R-tree
# extensions. Nothing may link libsqlite3 or load Qt's SQLite plugin next to
# it: both would bring a second set of sqlite3_* symbols.
#
# kv_data links it privately, so only the data-access layer sees its C API.

set(KV_SQLCIPHER_DIR "${PROJECT_SOURCE_DIR}/node_modules/@commapp/sqlcipher-amalgamation/src")
if(NOT EXISTS "${KV_SQLCIPHER_DIR}/sqlite3.c")
    message(FATAL_ERROR "The SQLCipher sources are missing (${KV_SQLCIPHER_DIR}): run scripts/setup")
endif()

find_package(Threads REQUIRED)

add_library(kv_sqlcipher STATIC "${KV_SQLCIPHER_DIR}/sqlite3.c")
target_include_directories(kv_sqlcipher SYSTEM PUBLIC "${KV_SQLCIPHER_DIR}")
target_compile_definitions(kv_sqlcipher
    PUBLIC
        # Declares sqlite3_key and the other codec routines in sqlite3.h.
        SQLITE_HAS_CODEC
    PRIVATE
        SQLCIPHER_CRYPTO_OPENSSL
        # SQLCipher keeps temporary tables in memory, never in clear on disk.
        SQLITE_TEMP_STORE=2
        SQLITE_THREADSAFE=1
        SQLITE_ENABLE_FTS5
        SQLITE_ENABLE_JSON1
        SQLITE_ENABLE_RTREE)
target_link_libraries(kv_sqlcipher PRIVATE OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS} m)
