// YChainedFile: forwarding to the next layer or to the layer's own file.
#include "ryxfile/ychainedfile.h"

#include <cstring>
#include <new>
#include <unistd.h>

#include "foundation/ymemoryfile.h"
#include "ryxfile/ybufferedfile.h"

namespace ryxsdk_600
{

// Passes file operations down a chain of layers until one without a next layer carries them out on
// a file it owns, either buffered over a descriptor or held in memory. Opening at the bottom
// replaces that own file with a fresh one, and each layer then sets its mode from the result on
// the way back up. Transfers and seeks are held within 32-bit positions at the bottom, so
// forwarding adds no limit. Until the first open the bottom has no own file, and calls answer with
// neutral or failing values.
YChainedFile::YChainedFile(int baseOffset, YChainedFile* next, EMode mode, bool ownsNext)
    : m_baseOffset(baseOffset), m_next(next), m_mode(mode), m_ownsNext(ownsNext)
{
}

YChainedFile::~YChainedFile()
{
    // A next layer that is not owned stays with whoever made it; deleting an owned one runs its
    // destructor in turn, and so on down the chain.
    if (m_next != nullptr && m_ownsNext) delete m_next;
    delete m_ownFile;
}

int YChainedFile::Open(const char* name, yFileMode mode, bool text)
{
    int opened = 0;
    if (m_next != nullptr)
    {
        opened = m_next->Open(name, mode, text);
    }
    else
    {
        // A new object for each open keeps the position and error of the earlier file from
        // carrying over.
        delete m_ownFile;
        m_ownFile = new (std::nothrow) YBufferedFile();
        opened = m_ownFile != nullptr && m_ownFile->Open(name, mode, text) ? 1 : 0;
    }
    // Set only after the layers below have answered, so a failure further down leaves this layer
    // closed too.
    m_mode = opened == 0 ? eClosed : (mode != yFileRead ? eWriting : eReading);
    return opened;
}

int YChainedFile::Open(const char* name, const char* mode)
{
    int opened = 0;
    if (m_next != nullptr)
    {
        opened = m_next->Open(name, mode);
    }
    else
    {
        delete m_ownFile;
        m_ownFile = new (std::nothrow) YBufferedFile();
        opened = m_ownFile != nullptr && m_ownFile->Open(name, mode) ? 1 : 0;
    }
    // The letter counts wherever it stands: "r+b" gives eReading although it allows writes, "w+b"
    // gives eWriting. The null test keeps strchr from a null pointer.
    const bool reading = mode != nullptr && std::strchr(mode, 'r') != nullptr;
    m_mode = opened == 0 ? eClosed : (reading ? eReading : eWriting);
    return opened;
}

int YChainedFile::OpenDescriptor(int descriptor, const char* name, const char* mode)
{
    int opened = 0;
    if (m_next != nullptr)
    {
        opened = m_next->OpenDescriptor(descriptor, name, mode);
    }
    else
    {
        delete m_ownFile;
        YBufferedFile* file = new (std::nothrow) YBufferedFile();
        m_ownFile = file;
        // The file closes the descriptor itself when its open fails, so only a failed allocation
        // leaves that to be done here.
        if (file != nullptr)
            opened = file->OpenDescriptor(descriptor, name, mode) ? 1 : 0;
        else if (descriptor >= 0)
            close(descriptor);
    }
    const bool reading = mode != nullptr && std::strchr(mode, 'r') != nullptr;
    m_mode = opened == 0 ? eClosed : (reading ? eReading : eWriting);
    return opened;
}

// The mode is left as it was: a layer opened for reading stays eReading after this succeeds, so
// work tied to eWriting, such as the seal in YCrcFile::Close, still does not happen.
bool YChainedFile::GainWriting()
{
    if (m_next != nullptr) return m_next->GainWriting();
    if (auto* file = dynamic_cast<YBufferedFile*>(m_ownFile)) return file->GainWriting();
    return m_ownFile != nullptr;
}

int YChainedFile::Open(void* buffer, unsigned size)
{
    int opened = 0;
    if (m_next != nullptr)
    {
        opened = m_next->Open(buffer, size);
    }
    else
    {
        delete m_ownFile;
        YMemoryFile* memory = new (std::nothrow) YMemoryFile();
        m_ownFile = memory;
        opened = memory != nullptr && memory->Open(buffer, size) ? 1 : 0;
    }
    m_mode = opened == 0 ? eClosed : eReading;
    return opened;
}

// The own file is closed but not deleted, so GetError and GetSystemError can still report a failed
// write-back afterwards.
void YChainedFile::Close()
{
    if (m_next != nullptr)
        m_next->Close();
    else if (m_ownFile != nullptr)
        m_ownFile->Close();
    m_mode = eClosed;
}

unsigned YChainedFile::CapTransfer(unsigned size)
{
    const long position = m_ownFile->GetPosition();
    if (position < 0) return size; // no known position: the file reports its own error
    if (position >= kMaxPosition) return 0;
    // At position 0x7FFFFFF0 the room is 15 bytes, so a request for 100 is cut to 15. The caller
    // must have checked that there is an own file.
    const unsigned room = static_cast<unsigned>(kMaxPosition - position);
    return size < room ? size : room;
}

unsigned YChainedFile::Read(void* buffer, unsigned size)
{
    if (m_next != nullptr) return m_next->Read(buffer, size);
    if (m_ownFile == nullptr) return 0;
    return m_ownFile->Read(buffer, CapTransfer(size));
}

char* YChainedFile::ReadString(char* buffer, int size)
{
    if (m_next != nullptr) return m_next->ReadString(buffer, size);
    if (m_ownFile == nullptr) return nullptr;
    if (size > 1)
    {
        // Room for size - 1 bytes and the terminator; none left means nothing to read.
        const unsigned capped = CapTransfer(static_cast<unsigned>(size - 1));
        if (capped == 0) return nullptr;
        // With 10 bytes of room and a size of 100 the file is given 11, the extra byte being the
        // terminator.
        size = static_cast<int>(capped) + 1;
    }
    return m_ownFile->ReadString(buffer, size);
}

unsigned YChainedFile::Write(const void* buffer, unsigned size)
{
    if (m_next != nullptr) return m_next->Write(buffer, size);
    if (m_ownFile == nullptr) return 0;
    return m_ownFile->Write(buffer, CapTransfer(size));
}

void YChainedFile::Seek(ySeekPos origin, long offset)
{
    if (m_next != nullptr)
    {
        m_next->Seek(origin, offset);
        return;
    }
    if (m_ownFile == nullptr) return;
    // The own file resolves the origin, so the target is known only after the move; the old
    // position is kept to undo it.
    const long before = m_ownFile->GetPosition();
    m_ownFile->Seek(origin, offset);
    const long after = m_ownFile->GetPosition();
    // A target past the 32-bit range is refused: the position stays where it was.
    if (after > kMaxPosition && before >= 0 && before <= kMaxPosition) m_ownFile->SetPosition(before);
}

int YChainedFile::GetPosition()
{
    if (m_next != nullptr) return m_next->GetPosition();
    if (m_ownFile == nullptr) return 0;
    const long position = m_ownFile->GetPosition();
    return position > kMaxPosition ? -1 : static_cast<int>(position);
}

void YChainedFile::SetPosition(int position)
{
    if (m_next != nullptr)
        m_next->SetPosition(position);
    else if (m_ownFile != nullptr)
        m_ownFile->SetPosition(position);
}

bool YChainedFile::IsOpened()
{
    if (m_next != nullptr) return m_next->IsOpened();
    return m_ownFile != nullptr && m_ownFile->IsOpened();
}

int YChainedFile::GetError()
{
    if (m_next != nullptr) return m_next->GetError();
    return m_ownFile != nullptr ? m_ownFile->GetError() : 0;
}

int YChainedFile::GetSystemError()
{
    if (m_next != nullptr) return m_next->GetSystemError();
    // The cast gives null both for a memory file and for no file at all, and neither has a system
    // reason to report.
    const auto* file = dynamic_cast<const YBufferedFile*>(m_ownFile);
    return file != nullptr ? file->GetSystemError() : 0;
}

void YChainedFile::ClearError()
{
    if (m_next != nullptr)
        m_next->ClearError();
    else if (m_ownFile != nullptr)
        m_ownFile->ClearError();
}

bool YChainedFile::EndOfFile()
{
    if (m_next != nullptr) return m_next->EndOfFile();
    // No file counts as being at its end, so a loop that reads until then stops at once.
    return m_ownFile == nullptr || m_ownFile->EndOfFile();
}

void YChainedFile::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    YFormattedText text(format, args);
    va_end(args);
    Write(text.GetText(), text.GetLength());
}

int YChainedFile::Truncate(unsigned size)
{
    if (m_next != nullptr) return m_next->Truncate(size);
    return m_ownFile != nullptr ? m_ownFile->Truncate(size) : -1;
}

} // namespace ryxsdk_600
