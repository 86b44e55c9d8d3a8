// The stand-in's scene description (sorn --scene): any text loads or stops with a line number and a
// reason, and whatever it built lists as a text that loads into an empty scene and lists the same.
#include "sornapi/hhost.h"
#include "sornapi/hscenefile.h"
#include "fuzz/fuzzinput.h"

#include <sstream>

namespace
{
std::ostringstream gOutput;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    HHost& host = HHost::instance();
    host.resetSession();
    gOutput.str("");
    host.setOutput(&gOutput);
    host.setErrorOutput(&gOutput);

    std::string error;
    if (!HSceneFile::load(text, error)) FUZZ_CHECK(error.rfind("line ", 0) == 0);
    const std::string listing = HSceneFile::listing();

    host.resetSession();
    host.setOutput(&gOutput);
    host.setErrorOutput(&gOutput);
    error.clear();
    const bool loaded = HSceneFile::load(listing, error);
    const std::string again = HSceneFile::listing();
    if (!loaded || again != listing)
    {
        std::fprintf(stderr, "listing:\n%s\nloaded again (%s):\n%s\n", listing.c_str(),
                     loaded ? "ok" : error.c_str(), again.c_str());
        FUZZ_CHECK(false);
    }
    host.resetSession();
    return 0;
}
