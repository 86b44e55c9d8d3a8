// YStringList: copying of string lists.
#include "foundation/ystringlist.h"

namespace ryxsdk_600
{

YStringList::YStringList(const YStringList& other) : YStringList()
{
    CopyFrom(&other);
}

YStringList& YStringList::operator=(const YStringList& other)
{
    CopyFrom(&other);
    return *this;
}

YStringList::~YStringList() = default;

void YStringList::CopyFrom(const YStringList* other)
{
    if (other == this) return;
    Clear();
    if (!other) return;
    for (int i = 0; i < other->GetCount(); ++i)
    {
        const YStringListItem& item = (*other)[i];
        InsertAt(GetCount(), item.ToChars(), item.GetReference());
    }
}

} // namespace ryxsdk_600
