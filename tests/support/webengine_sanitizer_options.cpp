// Qt WebEngine's own library frees some objects with a sized delete of
// another size than it allocated them with: the sanitizers' check for that
// would stop every test here inside the library, so this program turns just
// that check off (the address and leak checks stay on).
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
