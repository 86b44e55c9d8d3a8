// A tiny loadable module for the module-loading tests. Built three ways: with a "LIBRARY_INIT"
// that answers RYX_TEST_INIT_RESULT, or without one.

namespace
{
void* gLastError = nullptr;
int gInitCalls = 0;
} // namespace

extern "C"
{
#ifdef RYX_TEST_INIT_RESULT
    __attribute__((visibility("default"))) int LIBRARY_INIT(void* error)
    {
        gLastError = error;
        ++gInitCalls;
        return RYX_TEST_INIT_RESULT;
    }
#endif

    __attribute__((visibility("default"))) int ryx_test_value()
    {
        return 42;
    }

    __attribute__((visibility("default"))) void* ryx_test_last_error()
    {
        return gLastError;
    }

    __attribute__((visibility("default"))) int ryx_test_init_calls()
    {
        return gInitCalls;
    }
}
