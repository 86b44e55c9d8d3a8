// Memory files: reads, writes, seeks and formatted text from the input on a block of the input's
// size, so that any access past the block is seen. The position never leaves the block.
#include "foundation/ymemoryfile.h"
#include "fuzz/fuzzinput.h"

#include <climits>
#include <vector>

using namespace ryxsdk_600;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    // exactly the block, on the heap
    const std::string bytes = in.Text();
    std::vector<unsigned char> block(bytes.begin(), bytes.end());
    // Declared after the block, so it is destroyed first and the memory handed to Open outlives
    // it.
    YMemoryFile file;
    unsigned char none;
    // An empty vector's data() may be null, so an empty block is opened with a real address and
    // size 0.
    FUZZ_CHECK(file.Open(block.empty() ? &none : block.data(), unsigned(block.size())));
    const long blockSize = long(block.size());
    while (!in.Empty())
    {
        // Its 64 bytes match the largest length that the Read and ReadString cases ask for.
        char buffer[64];
        int i32;
        unsigned u32;
        short i16;
        unsigned short u16;
        char c;
        unsigned char uc;
        switch (in.Int(0, 10))
        {
        case 0:
            FUZZ_CHECK(file.Read(buffer, unsigned(in.Int(0, 64))) <= 64);
            break;
        case 1:
        {
            const int length = in.Int(-2, 64);
            // strnlen returns length itself when it finds no NUL, so the strict comparison proves
            // the text ends inside the length asked for. Testing length > 0 first keeps -2 from
            // becoming a huge size_t.
            if (file.ReadString(buffer, length) && length > 0) FUZZ_CHECK(strnlen(buffer, size_t(length)) < size_t(length));
            break;
        }
        case 2:
            file.ReadInt32(in.Bool() ? &i32 : nullptr, in.Bool());
            file.ReadUInt32(&u32, in.Bool());
            break;
        case 3:
            file.ReadInt16(&i16, in.Bool());
            file.ReadUInt16(in.Bool() ? &u16 : nullptr, in.Bool());
            break;
        case 4:
            file.ReadChar(&c);
            file.ReadUChar(&uc);
            break;
        case 5:
            // The divisor is at least 10, even for an empty block. A 20-byte block gives offsets
            // from -29 to 29, reaching past either end.
            file.Seek(ySeekPos(in.Int(0, 2)), long(in.Int64() % (blockSize + 10)));
            break;
        case 6:
            // Extreme offsets probe overflow when added to a position.
            file.Seek(ySeekPos(in.Int(0, 2)), in.Bool() ? LONG_MAX : LONG_MIN);
            break;
        case 7:
            file.SetPosition(in.Bool() ? long(in.Int(-5, int(blockSize) + 5)) : long(in.Int64()));
            break;
        case 8:
        {
            const std::string text = in.Text(64);
            FUZZ_CHECK(file.Write(text.data(), unsigned(text.size())) <= text.size());
            break;
        }
        case 9:
            // The input is an argument, not the format, so its percent signs stay plain text.
            file.Format("%s%d", in.Text(300).c_str(), in.Int(-1000, 1000));
            break;
        default:
            file.EndOfFile();
            file.GetError();
            file.ClearError();
            break;
        }
        const long at = file.GetPosition();
        // A position equal to blockSize is valid: it is the end of the file.
        FUZZ_CHECK(at >= 0 && at <= blockSize);
    }
    file.Close();
    return 0;
}
