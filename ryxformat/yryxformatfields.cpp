/*
 * Finds a text in an array of string pointers by linear search from the front.
 */
#include "ryxformat/yryxformatfields.h"

namespace ryxsdk_600
{

int YRyxFindString(const YString& text, YArrayTemplate<YString*>& strings)
{
    for (int i = 0; i < strings.GetCount(); ++i)
        if (const YString* item = strings.GetAt(i); item != nullptr && item->Compare(text) == 0) return i;
    return -1;
}

} // namespace ryxsdk_600
