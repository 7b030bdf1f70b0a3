// A library that needs a symbol nobody provides, so the dynamic loader refuses it
// when it binds every symbol at load time.
extern "C" int fz_symbol_that_does_not_exist();

extern "C" __attribute__((visibility("default"))) int fz_calls_missing()
{
    return fz_symbol_that_does_not_exist();
}
