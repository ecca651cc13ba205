/* Preloaded into a host that is to use up its descriptors. The undefined-behaviour sanitizer looks
 * up the type of an object through a pipe, which such a process cannot make; it then takes every
 * object for one of no type and ends the process. This takes the place of that check there alone:
 * the address sanitizer and every other check stay. */

void __ubsan_handle_dynamic_type_cache_miss_abort(void* data, void* pointer, void* hash) {
  (void)data;
  (void)pointer;
  (void)hash;
}
