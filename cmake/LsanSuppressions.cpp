// Leak-checker suppressions of the sanitizer build, linked into every
// program of it (qv_leak_suppressions_in_every_program): only a library that
// keeps process-wide data it never frees. fontconfig keeps its configuration
// and font cache, reached through the text library, that nothing can release
// while the text library still holds fontconfig data (its finishing call
// aborts then). Our own code is never suppressed.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
