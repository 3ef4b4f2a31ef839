// Under the address sanitizer, allocations made inside cairo (built without
// frame pointers) are recorded with the slow unwinder, so a leak report shows
// which of our calls led there and tests/lsan.supp can name a caller instead
// of all of cairo. Linked into the tests that draw through cairo onto PDF
// pages or X11 windows, whose known cairo leaks the suppressions name.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
