// YRyxObject: the base of the SDK's objects (nodes, textures, materials, ...): a name with its
// kind's namespace prefix ("Model::Cube"), the name it first had, and its user properties. Also
// the SDK manager's name prefixing, which the manager offers as YRyxSdkManager::PrefixName.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/yarrayul.h"
#include "foundation/yname.h"
#include "foundation/ystringa.h"
#include "foundation/ystringlist.h"
#include "objectmodel/yryxplug.h"
#include "objectmodel/yryxuserproperty.h"

namespace ryxsdk_600
{

class YProperty;
class YRyxPropertyHandler;
// The SDK manager that makes and destroys SDK objects; it belongs to the scene model.
class YRyxSdkManager;

// The name without anything up to and including its first "::" ("Name" when nothing is left),
// with the prefix in front when there is one.
YString YRyxPrefixName(const char* prefix, const char* name);

class YRyxObject : public YRyxPlug
{
public:
    enum ENameSpace : int32_t
    {
        eNode = 1,
        eTexture = 2,
        eMaterial = 3,
        eVideo = 4,
        eClip = 5,
        eConstraint = 6,
        eMarkerSet = 7,
        eCharacter = 8,
        eCharacterPose = 9,
        eNoPrefix = 10,
        ePose = 11,
        eControlSetPlug = 12,
    };

    // The name is kept as given, as both the initial and the current name.
    YRyxObject(YRyxSdkManager& manager, const char* name);
    YRyxObject(const YRyxObject&) = delete;
    // Copies the other's names when both are of the same namespace; user properties stay.
    YRyxObject& operator=(const YRyxObject& other);

    virtual ENameSpace GetNameSpace() const = 0;
    virtual YRyxPropertyHandler* GetPropertyHandler() { return nullptr; }
    virtual void FillPropertyList(void*) {}
    // Frees the list of user properties; the user properties themselves belong to the manager.
    virtual ~YRyxObject();
    virtual YString GetTypeName() { return YString(); }
    // The kind's type flags; none here.
    virtual YStringList GetTypeFlags() { return YStringList(); }
    // Hooks called after a user property was attached or detached.
    virtual void PropertyAdded(YRyxUserProperty*) {}
    virtual void PropertyRemoved(YRyxUserProperty*) {}

    // The current name becomes the name with this kind's prefix; the initial name stays.
    void SetName(const char* name);
    const char* GetName() const { return m_name.GetCurrentName(); }
    YString GetNameWithoutNameSpacePrefix() const;
    // Also resets the current name to it.
    void SetInitialName(const char* name);
    const char* GetInitialName() const { return m_name.GetInitialName(); }
    YString GetNameSpacePrefix() const { return GetDefaultNameSpacePrefix(GetNameSpace()); }
    // "" for a value outside 1 to 12.
    static YString GetDefaultNameSpacePrefix(ENameSpace nameSpace);
    // The text after its last ':'; the whole text when it has none.
    static YString RemovePrefix(const char* text);

    YRyxSdkManager& GetSdkManager() const { return m_manager; }

    // Called after any change of an object's current name (the SDK manager keeps its lookups by
    // name in step through it); null for none. One hook for the process, set by the scene model.
    using NameChangedHook = void (*)(YRyxObject& object);
    static void SetNameChangedHook(NameChangedHook hook);
    // Counts the name changes of all objects, so that a table by name can tell it is still right.
    static uint64_t GetNameChangeCount();
    // Called with the user property when AddProperty leaves it on an object that its handler does
    // not name (unbound, or bound through another object), and with null when such an object
    // goes: the SDK manager keeps those lists, so that destroying the property takes it off them
    // too. One hook for the process, set by the scene model; null for none.
    using ListedAsideHook = void (*)(YRyxObject& object, YRyxUserProperty* property);
    static void SetListedAsideHook(ListedAsideHook hook);

    // --- user properties, in order of attachment ---
    int GetPropertyCount() const { return m_userProperties.GetCount(); }
    // The number of those whose GetFlag answers true for the flag.
    int GetPropertyCount(YRyxUserProperty::EFlags flag) const;
    // Nothing for null or a user property already attached.
    void AddProperty(YRyxUserProperty* property);
    // Nothing for null or a user property not attached.
    void RemoveProperty(YRyxUserProperty* property);
    // Null out of range. Inline: the walks over a node's fifty-odd user properties ask for each.
    YRyxUserProperty* GetProperty(int index) const
    {
        return m_userProperties.ValidateIndex(index) ? m_userProperties[index] : nullptr;
    }
    // The first user property bound to exactly that property; null for null or none.
    YRyxUserProperty* GetProperty(YProperty* property) const;
    // The first whose name is exactly the text; null for null or none.
    YRyxUserProperty* FindPropertyByName(const char* name) const;

    // Counts the attachments and detachments of user properties: a walk that attaches them can
    // tell that nothing else changed the list meanwhile.
    uint32_t GetPropertyChangeCount() const { return m_propertyChanges; }

protected:
    // AddProperty for a user property known not to be attached here (not null): without the
    // search.
    void AddUnattachedProperty(YRyxUserProperty* property);
    // The same without the PropertyAdded call, for a caller that knows it would do nothing.
    // Inline: a node attaches some fifty so while it is made.
    void AttachUnattachedProperty(YRyxUserProperty* property)
    {
        m_userProperties.Add(property);
        if (m_index) FileInIndex(property);
        ++m_propertyChanges;
    }
    // Room for that many more user properties, made at once before a walk attaches them.
    void ReserveProperties(int count) { m_userProperties.Reserve(m_userProperties.GetCount() + count); }

private:
    // The manager hands a new object's name to its renaming strategy before listing it.
    friend class YRyxSdkManager;

    // Lists up to this size are searched directly; a search in a longer one makes the index.
    static constexpr int kIndexFrom = 64;
    struct PropertyIndex;
    struct PropertyIndexDelete
    {
        void operator()(PropertyIndex* index) const;
    };
    // Files an attached user property in the index (made).
    void FileInIndex(YRyxUserProperty* property);

    void NameChanged();
    // The index of a list longer than kIndexFrom, made and filed again as needed; null for a
    // shorter list without one.
    PropertyIndex* Index() const;

    YName m_name;
    YArrayTemplate<YRyxUserProperty*> m_userProperties;
    YRyxSdkManager& m_manager;
    uint32_t m_propertyChanges = 0;
    // Whether the listed-aside hook was told of a property this object lists.
    bool m_listsAside = false;
    // The attached user properties by pointer and by the property they are bound to, for objects
    // with many, so that attaching and publishing many stay linear; made by the first search of
    // such a list and kept in step from then on.
    mutable std::unique_ptr<PropertyIndex, PropertyIndexDelete> m_index;
};

} // namespace ryxsdk_600
