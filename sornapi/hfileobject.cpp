/*
 * Cuts the name from the path text: "a/b" gives "b", and "a/" an empty name.
 */
#include "sornapi/hfileobject.h"

HString HFileObject::name() const
{
    const std::string& full = mFullName.str();
    const auto slash = full.rfind('/');
    return slash == std::string::npos ? mFullName : HString(full.substr(slash + 1));
}
