// Leak-checker suppressions for the sanitizer build of the tests: only a
// library that keeps process-wide data it never frees. fontconfig keeps a
// few bytes of its configuration that nothing can release while the text
// library still holds fontconfig data (its finishing call aborts then).
// Our own code is never suppressed.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
