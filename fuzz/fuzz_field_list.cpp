// The file container's record parser: the input as a binary list (either byte order) or an ASCII list,
// parsed and walked through every field, instance, value and typed access, every block entered. A
// damaged list parses with a clean failure; nothing is read outside the file.
#include "ryxfile/ychainedfile.h"
#include "ryxfile/yryxfieldlist.h"
#include "fuzz/fuzzinput.h"

#include <vector>

using namespace ryxsdk_600;

namespace
{
void Walk(YRyxFieldList& list, int& budget)
{
    const bool bigEndian = list.IsBigEndian();
    for (int f = 0; f < list.GetFieldCount() && budget > 0; ++f)
    {
        YRyxField* field = list.GetField(f);
        FUZZ_CHECK(field != nullptr && list.GetFieldName(f) != nullptr);
        FUZZ_CHECK(list.FindField(list.GetFieldName(f)) != nullptr);
        for (int n = 0; n < field->GetInstanceCount() && budget > 0; ++n, --budget)
        {
            YRyxFieldInstance* instance = field->GetInstance(n);
            FUZZ_CHECK(instance != nullptr);
            for (int v = 0; v < instance->GetValueCount(); ++v)
            {
                instance->GetValueType(v);
                int length = -1;
                const char* raw = instance->GetValueR(v, bigEndian, &length);
                FUZZ_CHECK((raw == nullptr) == (length == 0));
                const char* text = instance->GetValueC(v, bigEndian);
                if (text) (void)std::string(text);
                instance->GetValueCH(v, bigEndian);
                instance->GetValueI(v, bigEndian);
                instance->GetValueLL(v, bigEndian);
                instance->GetValueF(v, bigEndian);
                instance->GetValueD(v, bigEndian);
            }
            if (instance->GetExtensionPosition() == 0) continue;
            YRyxFieldList* child =
                list.CreateChildFieldList(instance->GetExtensionPosition(), instance->GetExtensionEnd());
            if (child && child->Parse())
            {
                FUZZ_CHECK(child->GetDepth() <= YRyxFieldList::kMaxDepth);
                Walk(*child, budget);
            }
            list.DeleteChildFieldList();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    const int form = in.Int(0, 2); // binary little-endian, binary big-endian, ASCII
    const std::string firstBlock = in.Text(64);
    // exactly the file's bytes, so a read past them is seen; a memory file needs a writable block
    const std::string rest = in.Rest();
    std::vector<unsigned char> bytes(rest.begin(), rest.end());
    bytes.reserve(1);
    YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
    file.Open(bytes.data(), unsigned(bytes.size()));

    YRyxFieldList list(&file, 0, form != 2, form == 1);
    if (list.Parse())
    {
        int budget = 20000; // instances visited at most: a small file can name a block many times
        Walk(list, budget);
    }
    // entering the first block by its name, on a list of its own
    YRyxFieldList entered(&file, 0, form != 2, form == 1);
    int after = -1;
    if (entered.SetPositionToFirstBlock(firstBlock.c_str(), after) && entered.Parse())
    {
        int budget = 20000;
        Walk(entered, budget);
    }
    return 0;
}
