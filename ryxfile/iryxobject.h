// IRyxObject: the RYX file object through which the native reader and writers work at the level of
// objects. On top of YRyx it keeps a registry from the names read to the objects made for them,
// reads and writes property lists ("Properties60" in version 6 files, "Properties" in version 5
// files), records every extracted media file with the temporary-file manager, and stores and
// retrieves storable objects generically, with persist and cleanup lists.
//
// Objects are registered as IYObject. SDK objects (nodes, textures, ...) are no IYObject: they are
// registered through their property handler, a YObject that leads back to them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/yset.h"
#include "ryxfile/yryx.h"
#include "objectmodel/vtobject.h"
#include "objectmodel/yevent.h"
#include "objectmodel/yhandle.h"

namespace ryxsdk_600
{

class IRyxObject;
class YEntity;
class YObject;
class YObjectSet;
class YProperty;
enum yPropertyType : int32_t;

inline constexpr uint32_t IID_IRyxStorable = 1001;
inline constexpr uint32_t IID_IRyxObject = 1002;

// The kinds of media whose embedding warnings a writer can be told to skip.
enum yRyxEmbedType : int32_t
{
    eRyxEmbedTexture = 0,
    eRyxEmbedVideo = 1,
    eRyxEmbedCameraBackground = 2,
    eRyxEmbedLightGobo = 3,
};

// The interface (id 1001) of objects that store and retrieve themselves generically. No object of
// the SDK offers it; the generic persistence serves objects that do.
class IRyxStorable : public IYObject
{
public:
    virtual const char* GetStorableName() = 0;
    virtual const char* GetStorableTypeName() = 0;
    virtual const char* GetStorableSubType() = 0;
    virtual bool Store(IRyxObject* file, int stage) = 0;
    virtual bool Retrieve(IRyxObject* file, int stage) = 0;
};

class IRyxObject : public ICallback, public YRyx, public IVTObjectHolder
{
public:
    // Stages of the storable objects' operations that this class calls itself.
    static constexpr int kStoreStage = 3;
    static constexpr int kCleanupStage = 8;

    IRyxObject();
    ~IRyxObject() override;
    IRyxObject(const IRyxObject&) = delete;
    IRyxObject& operator=(const IRyxObject&) = delete;

    // Interfaces 0 and 1002 give the file object, 51 its holder interface; others null.
    void* IQuery(uint32_t interfaceId, int param) override;
    void Destroy(int param) override;
    // Extracts through YRyx and records the file used with the temporary-file manager, to be
    // deleted at the clean-up (hub event 15) when this call wrote it.
    bool FieldReadEmbeddedFile(YString& fileName, YString& relativeFileName, const char* folder,
                               bool* extracted) override;
    YVTObjectHolder* GetVTHolder() override { return &m_holder; }

    // ---- flags shared by readers and writers ----
    void SetIsBeforeVersion6(bool before) { m_beforeVersion6 = before; }
    bool IsBeforeVersion6() const { return m_beforeVersion6; }
    void SetConvertImageToTiff(bool convert) { m_convertImageToTiff = convert; }
    bool GetConvertImageToTiff() const { return m_convertImageToTiff; }
    void SetIsSaveAs(bool saveAs) { m_saveAs = saveAs; }
    bool GetIsSaveAs() const { return m_saveAs; }
    // Types above 3 are ignored (set) or false (get).
    void SetSkipEmbedWarningMessage(int embedType, bool skip);
    bool GetSkipEmbedWarningMessage(int embedType) const;

    // ---- the name registry (keys compared with case; duplicates are kept) ----
    // A name ending in the five-character mark "&...&" after a "::" is registered without it;
    // another name with "::" is also registered under the object's label name when that is shorter
    // and not registered yet.
    void ObjectRegister(const char* name, IYObject* object);
    // One entry of the name (looked up as ObjectFetch does).
    void ObjectNameUnregister(const char* name);
    // Every entry of the object.
    void ObjectUnregister(IYObject* object);
    // Every entry of each object, each of their names searched once: many objects of one name
    // leave in time linear in their number.
    void ObjectUnregister(const std::vector<IYObject*>& objects);
    IYObject* ObjectFetch(const char* name);
    int ObjectGetRegisteredCount() const;
    // For a document nested in the current block: the registry is set aside and an empty one takes
    // its place, so that the names of the two documents do not mix; RestoreObjectRegistry drops
    // the nested registry and gives the one set aside back. Nests; a restore without a set-aside
    // registry does nothing.
    void SetAsideObjectRegistry();
    void RestoreObjectRegistry();

    // The list field reads address. A block that fails to parse is entered all the same, so a
    // reader compares this before and after entering a block to know what to leave.
    using YRyx::GetCurrentList;
    // Expires, or reads false, once the file object is destroyed: a caller that calls out can tell
    // whether the file object outlived the call.
    std::weak_ptr<const bool> GetLifeToken() const { return m_alive; }

    // ---- property lists ----
    // The properties in the version 6 or 5 layout, properties with flag 16 left out. True.
    bool FieldWritePropertiesList(YArrayTemplate<YProperty*>& properties);
    bool FieldWritePropertiesObject(IYObject* object);
    // Version 5: the property's own field; false for flag 16, animatable properties and the
    // types that layout does not store.
    bool FieldWriteProperty(YProperty* property);
    // Reads a list written by either layout (or the older "Properties60" layout of fields named
    // after the properties). Properties the list lacks are made on the object when one is given.
    // A record that names no usable property is skipped. True.
    bool FieldReadPropertiesList(YArrayTemplate<YProperty*>& properties, YObject* object);
    bool FieldReadPropertiesObject(IYObject* object);
    // Version 5: the property's own field; false for flag 16, animatable properties, an absent
    // field and the types that layout does not store.
    bool FieldReadProperty(YProperty* property);

    // ---- generic persistence of storable objects ----
    using YRyx::FieldWriteObjectBegin;
    bool FieldWriteObjectBegin(IYObject* object);
    bool FieldWriteObject(IYObject* object);
    bool FieldWriteObjectReference(const char* fieldName, IYObject* object);
    bool FieldWriteObjectReference(IYObject* object);
    bool FieldReadBeginObject(IYObject* object, const char* fieldName, int stage);
    IYObject* FieldReadBeginObject(const char* fieldName, int stage);
    IYObject* FieldReadBeginObject(const char* fieldName, int stage, bool* found);
    IYObject* FieldReadBeginObject(const char* fieldName, char* nameBuffer, int bufferSize, int stage, bool* found);
    IYObject* FieldReadBeginObjectAppend(const char* suffix, const char* fieldName, int stage);
    // Begins the field, reads the object's name, enters its block and makes the object through
    // the class factory in the group "RyxStorable/" + field name. The object (registered, block
    // open) or null (block left, field ended).
    IYObject* FieldReadBeginObjectAppend(const char* suffix, const char* fieldName, char* nameBuffer, int bufferSize,
                                         int stage, bool* found);
    IYObject* FieldReadBeginObjectWithDuplicate(const char* fieldName, int stage, IYObject** previous);
    void FieldReadEndObject();
    IYObject* FieldReadObjectReference(const char* fieldName);
    IYObject* FieldReadObjectReference();
    IYObject* FieldReadObjectReferenceAppend(const char* fieldName, const char* suffix);
    IYObject* FieldReadObjectReferenceAppend(const char* suffix);
    void MarkObjectAsPersisted(const char* name, IYObject* object);

    // ---- persist and cleanup lists ----
    void SpecifyObjectsToPersist(YObjectSet* set, bool restrict);
    bool MustPersist(IYObject* object);
    // Version 5 files only (false otherwise).
    bool AddToCleanupCallback(YObject* object);
    // Each listed object that is storable retrieves itself with the cleanup stage.
    void DoCleanupCallback();

private:
    // Set to false when the file object goes, so that a call-out that destroys it stops the
    // caller's loop instead of letting it run on a freed object.
    using AliveFlag = std::shared_ptr<bool>;

    // The registry key of a name: without its "&...&" mark when it carries one after a "::".
    static YString RegistryKey(const char* name);
    // One "Property" record, gathered in values and written at once, unless a call-out of the
    // property's getters destroyed this file object (alive false).
    void WritePropertyRecord(YProperty* property, RecordValues& values, const AliveFlag& alive);
    // The value of the property by the type the record gives, nothing once a getter destroyed
    // this file object; false when the layout has no value of that type (version 5: not stored).
    bool WritePropertyValue(YProperty* property, yPropertyType type, bool version5, const AliveFlag& alive);
    // The properties of a list by name, and those made while reading it.
    struct PropertyIndex;
    // The texts of a property record: the name, the type name and the flags.
    struct RecordTexts
    {
        std::string_view name;
        std::string_view typeName;
        std::string_view flags;
    };
    // The texts of the selected record (the name too when withName), in place when the file
    // allows, else as FieldReadC gives them: field and instance select the record again.
    void ReadRecordTexts(int field, int instance, bool withName, RecordTexts& texts, PropertyIndex& index);
    // One property record (the current field) after its texts.
    void ReadPropertyRecord(const RecordTexts& texts, YObject* object, PropertyIndex& index, const AliveFlag& alive);
    static IRyxStorable* Storable(IYObject* object);
    // Lets an object made through the factory retrieve itself; true when it did, else the object
    // is destroyed. gone tells that the retrieve destroyed this file object, which must then not
    // be touched.
    bool RetrieveMade(IYObject* made, int stage, bool& gone);
    // The name a storable object is stored under: a YObject's reference name, else its own.
    static YString StorableObjectName(IYObject* object, IRyxStorable* storable);

    YVTObjectHolder m_holder;
    bool m_skipEmbedWarning[4] = {};
    // Names to objects, hashed, with each object's names beside so that all of them go at once.
    struct Registry;
    std::unique_ptr<Registry> m_registry;
    std::vector<std::unique_ptr<Registry>> m_setAsideRegistries;
    // Name -> the object stored or read under it.
    std::unordered_map<std::string, HdlYObject> m_persisted;
    HdlYObjectTemplate<YEntity> m_persistEntity;
    YSet m_persistSet;
    bool m_persistRestrict = false;
    std::unique_ptr<std::vector<HdlYObject>> m_cleanupList;
    // Kept between property lists for its buffers.
    std::unique_ptr<PropertyIndex> m_spareIndex;
    bool m_beforeVersion6 = false;
    bool m_convertImageToTiff = false;
    bool m_saveAs = false;
    AliveFlag m_alive;
};

} // namespace ryxsdk_600
