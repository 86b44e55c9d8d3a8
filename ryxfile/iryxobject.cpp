// IRyxObject: the name registry, property lists in the version 6 and version 5 layouts, extraction
// recorded with the temporary-file manager, and the generic persistence of storable objects.
//
// Property values, stores and retrieves call out to listeners and objects that may destroy
// anything: the properties and objects worked on are held (destruction waits for the hold to end)
// or reached again through their handles, and a file object destroyed meanwhile stops the loop.
#include "ryxfile/iryxobject.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "foundation/yhelpers.h"
#include "foundation/ystringlist.h"
#include "foundation/ytemporaryfilemanager.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yentity.h"
#include "objectmodel/ylibrary.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yobjectset.h"
#include "objectmodel/yproperty.h"

namespace ryxsdk_600
{

namespace
{
constexpr char kStorableGroup[] = "RyxStorable/";
// The "Version" of a version 5 "Properties" block from which its properties are read.
constexpr int kPropertiesVersion = 100;

YObject* AsYObject(IYObject* object)
{
    return static_cast<YObject*>(IQUERYFNC(object, IID_YObject, 0));
}

// Truncated toward zero and held in the int range; NaN gives 0.
int32_t Truncated(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= double(INT32_MAX)) return INT32_MAX;
    if (value <= double(INT32_MIN)) return INT32_MIN;
    return int32_t(value);
}

bool IsVectorType(yPropertyType type)
{
    return type == ePropertyVector4D || type == ePropertyVector3D || type == ePropertyColorRGB ||
           type == ePropertyColorRGBA;
}

int VectorSize(yPropertyType type)
{
    return type == ePropertyVector3D || type == ePropertyColorRGB ? 3 : 4;
}

// Time and vector values move through a property's data accessors only when the property holds
// that kind of value: a buffer of another layout would be read as the wrong type.
YTime TimeOf(YProperty* property)
{
    YTime time;
    if (property->GetPropertyType() == ePropertyTime) property->GetData(&time, 0, nullptr, nullptr);
    return time;
}

void VectorOf(YProperty* property, double value[4])
{
    value[0] = value[1] = value[2] = value[3] = 0.0;
    if (IsVectorType(property->GetPropertyType())) property->GetData(value, 0, nullptr, nullptr);
}

YString TextOf(YProperty* property)
{
    const YString text = property->AsString();
    return text.IsOK() ? text : YString();
}

// Handles of the list's properties, taken before any call-out.
std::vector<HdlYPlug> Handles(YArrayTemplate<YProperty*>& properties)
{
    std::vector<HdlYPlug> handles;
    handles.reserve(size_t(properties.GetCount()));
    for (int i = 0; i < properties.GetCount(); ++i)
        handles.emplace_back(properties[i]);
    return handles;
}

YProperty* PropertyOf(const HdlYPlug& handle)
{
    return static_cast<YProperty*>(handle.GetPlug());
}

// Runs apply on a YObject with the list of its own properties; true in any case.
template <class Apply> bool WithOwnProperties(IYObject* object, Apply apply)
{
    YObject* owner = AsYObject(object);
    if (owner == nullptr) return true;
    YPlugHold hold(owner);
    YArrayTemplate<YProperty*> properties;
    properties.Reserve(owner->GetPropertyCount());
    for (int i = 0; i < owner->GetPropertyCount(); ++i)
        properties.Add(owner->GetProperty(i));
    apply(owner, properties);
    return true;
}

// The property type of a stored type name, matched exactly: by length, then by text.
yPropertyType PropertyTypeOfName(std::string_view name)
{
    switch (name.size())
    {
    case 3:
        if (name == "int") return ePropertyInt;
        break;
    case 4:
        if (name == "bool") return ePropertyBool;
        if (name == "enum") return ePropertyEnum;
        break;
    case 5:
        if (name == "float") return ePropertyFloat;
        if (name == "YTime") return ePropertyTime;
        if (name == "event") return ePropertyEvent;
        break;
    case 6:
        if (name == "double") return ePropertyDouble;
        if (name == "object") return ePropertyObject;
        if (name == "Action") return ePropertyAction;
        break;
    case 7:
        if (name == "charptr") return ePropertyCharPtr;
        if (name == "YString") return ePropertyString;
        break;
    case 8:
        if (name == "Vector3D") return ePropertyVector3D;
        if (name == "Vector4D") return ePropertyVector4D;
        if (name == "ColorRGB") return ePropertyColorRGB;
        break;
    case 9:
        if (name == "ColorRGBA") return ePropertyColorRGBA;
        if (name == "Reference") return ePropertyReference;
        break;
    case 10:
        if (name == "stringlist") return ePropertyStringList;
        break;
    case 13:
        if (name == "VectorElement") return ePropertyVectorElement;
        break;
    default:
        break;
    }
    return ePropertyUnknown;
}

// Holds a record's property across its call-outs. The list's object is held with its owners for
// the whole list, so a property that object owns needs only a hold of its own; any other is held
// with its owners.
class RecordHold
{
public:
    RecordHold(YProperty* property, const YObject* heldOwner)
    {
        if (heldOwner != nullptr && property->GetOwnerPlug() == heldOwner)
        {
            property->PostponedDestroyBegin();
            m_property = HdlYPlug(property);
        }
        else
            m_chain.emplace(property);
    }
    ~RecordHold() { YPlugHold::Release(m_property); }
    RecordHold(const RecordHold&) = delete;
    RecordHold& operator=(const RecordHold&) = delete;

private:
    HdlYPlug m_property;
    std::optional<YPlugHold> m_chain;
};

// Whether the bytes hold a zero byte: a word at a time (the last word overlapping), since every
// property record has three short texts to look through.
bool HasZeroByte(const char* bytes, size_t length)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    auto zeroIn = [](uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
    uint64_t word;
    if (length < 8)
    {
        for (size_t i = 0; i < length; ++i)
            if (bytes[i] == '\0') return true;
        return false;
    }
    for (size_t i = 0; length - i > 8; i += 8)
    {
        std::memcpy(&word, bytes + i, 8);
        if (zeroIn(word)) return true;
    }
    std::memcpy(&word, bytes + length - 8, 8);
    return zeroIn(word);
}

// The next text of a binary record in place; false (the value read all the same) when it has a
// zero byte, which FieldReadC may rebuild ("Class::Name") or cut.
bool NextTextInPlace(YRyx::ValueRun& run, std::string_view& text)
{
    int length = 0;
    const char* bytes = run.R(length);
    text = {};
    // Raw bytes ('R') read as an empty text; the type code comes before the four length bytes.
    if (bytes == nullptr || length <= 0 || bytes[-5] != 'S') return true;
    if (HasZeroByte(bytes, size_t(length))) return false;
    text = std::string_view(bytes, size_t(length));
    return true;
}
} // namespace

// Keys keep their case; a name may be registered more than once (a lookup finds one entry).
struct IRyxObject::Registry
{
    std::unordered_multimap<std::string, IYObject*> byName;
    std::unordered_multimap<IYObject*, std::string> byObject;

    void Add(const std::string& name, IYObject* object)
    {
        byName.emplace(name, object);
        byObject.emplace(object, name);
    }
    bool Has(const std::string& name) const { return byName.count(name) > 0; }
    IYObject* Find(const std::string& name) const
    {
        const auto found = byName.find(name);
        return found != byName.end() ? found->second : nullptr;
    }
    // Removes the entry {name, object} from the map of one side.
    template <class Map, class Key, class Value> static void EraseOne(Map& map, const Key& key, const Value& value)
    {
        const auto range = map.equal_range(key);
        for (auto entry = range.first; entry != range.second; ++entry)
            if (entry->second == value)
            {
                map.erase(entry);
                return;
            }
    }
    void RemoveName(const std::string& name)
    {
        const auto found = byName.find(name);
        if (found == byName.end()) return;
        EraseOne(byObject, found->second, name);
        byName.erase(found);
    }
    void RemoveObject(IYObject* object)
    {
        const auto range = byObject.equal_range(object);
        for (auto entry = range.first; entry != range.second; ++entry)
            EraseOne(byName, entry->second, object);
        byObject.erase(object);
    }
    void RemoveObjects(const std::vector<IYObject*>& objects)
    {
        const std::unordered_set<IYObject*> gone(objects.begin(), objects.end());
        std::unordered_set<std::string> names;
        for (IYObject* object : gone)
        {
            const auto range = byObject.equal_range(object);
            for (auto entry = range.first; entry != range.second; ++entry)
                names.insert(entry->second);
            byObject.erase(object);
        }
        // Each entry of the name side has its twin on the object side: all of theirs go.
        for (const std::string& name : names)
        {
            const auto range = byName.equal_range(name);
            for (auto entry = range.first; entry != range.second;)
                entry = gone.count(entry->second) != 0 ? byName.erase(entry) : std::next(entry);
        }
    }
};

// The properties of one list by name, for the records of its block, and those made while reading
// them. The first property of a name wins, as a search of the list in order would give. Names are
// kept with their handles, copied since a call-out may destroy or rename a property (a shared
// description's name is never changed nor freed, so it is not); the file object keeps the buffers
// between lists, so that reading one more object's list costs no allocation.
//
// Records usually come in the list's order: a cursor tries the next few properties first and
// takes one only when it is proved the first of its name (no property listed before it shares its
// signature bits). A name whose bits no property has is proved absent without hashing the list.
// Anything else builds the hashed table of the whole list once and asks it.
struct IRyxObject::PropertyIndex
{
    void Reset(YArrayTemplate<YProperty*>& properties)
    {
        names.clear();
        listed.clear();
        cursor = 0;
        built = false;
        std::memset(everyName, 0, sizeof everyName);
        if (used != 0 || table.size() != kFirstSlots) table.assign(kFirstSlots, Entry{});
        used = 0;
        listed.reserve(size_t(properties.GetCount()));
        for (int i = 0; i < properties.GetCount(); ++i)
            if (properties[i] != nullptr)
                if (const char* name = properties[i]->GetPropertyName())
                {
                    const std::string_view text(name);
                    const uint64_t signature = Signature(text);
                    // A shared description's name is never changed nor freed: it is kept in place.
                    const bool stable = std::as_const(*properties[i]).GetPropertyInfo()->IsShared();
                    const bool first = !Marked(everyName, signature);
                    listed.push_back(Listed{stable ? name : nullptr, stable ? 0 : names.size(), text.size(),
                                            HdlYPlug(properties[i]), first});
                    if (!stable) names.append(text);
                    Mark(everyName, signature);
                }
    }
    YProperty* Find(std::string_view name)
    {
        if (!built)
        {
            const size_t end = std::min(listed.size(), cursor + kLookAhead);
            for (size_t at = cursor; at < end; ++at)
            {
                // Mostly the first one tried: its name alone tells, without the signature.
                if (listed[at].length != name.size() || NameOf(listed[at]) != name) continue;
                // The first of its name unless one listed before it may have it too.
                YProperty* property = PropertyOf(listed[at].handle);
                if (!listed[at].first || property == nullptr) break;
                cursor = at + 1;
                return property;
            }
            // Not listed: only a property made while reading can have the name.
            if (!Marked(everyName, Signature(name))) return Lookup(name);
            Build();
        }
        return Lookup(name);
    }
    // A name already there keeps its property.
    void Add(std::string_view name, const HdlYPlug& handle)
    {
        if ((used + 1) * 2 > table.size()) Grow();
        const size_t hash = std::hash<std::string_view>()(name);
        Entry* entry = Slot(name, hash);
        if (entry->filled) return;
        *entry = Entry{hash, names.size(), name.size(), handle, true};
        names.append(name);
        ++used;
    }

private:
    static constexpr size_t kFirstSlots = 16;
    // Properties the cursor may pass over: those a writer left out (not stored) or a file lacks.
    static constexpr size_t kLookAhead = 8;
    static constexpr size_t kSignatureBits = 2048;

    struct Entry
    {
        size_t hash = 0;
        size_t offset = 0;
        size_t length = 0;
        HdlYPlug handle;
        bool filled = false;
    };
    struct Listed
    {
        // The name in place, else null and the name at offset in names.
        const char* stable;
        size_t offset;
        size_t length;
        HdlYPlug handle;
        // No property listed before it has its signature bits.
        bool first;
    };

    // A cheap mix of the length and the first and last eight bytes: equal names give equal
    // signatures, which is all the proofs above need.
    static uint64_t Signature(std::string_view name)
    {
        const char* text = name.data();
        const size_t length = name.size();
        uint64_t head = 0;
        uint64_t tail = 0;
        if (length >= 8)
        {
            std::memcpy(&head, text, 8);
            std::memcpy(&tail, text + length - 8, 8);
        }
        else
        {
            for (size_t i = 0; i < length; ++i)
                head = head << 8 | static_cast<unsigned char>(text[i]);
        }
        uint64_t mixed = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ length;
        mixed ^= mixed >> 29;
        mixed *= 0xBF58476D1CE4E5B9ull;
        return mixed ^ (mixed >> 32);
    }
    // Two bits of the signature in a set of kSignatureBits.
    static void Mark(uint64_t* bits, uint64_t signature)
    {
        const size_t a = signature % kSignatureBits;
        const size_t b = (signature >> 16) % kSignatureBits;
        bits[a / 64] |= uint64_t(1) << (a % 64);
        bits[b / 64] |= uint64_t(1) << (b % 64);
    }
    static bool Marked(const uint64_t* bits, uint64_t signature)
    {
        const size_t a = signature % kSignatureBits;
        const size_t b = (signature >> 16) % kSignatureBits;
        return (bits[a / 64] >> (a % 64) & 1) != 0 && (bits[b / 64] >> (b % 64) & 1) != 0;
    }

    // The listed properties in list order, then those made while reading, as one table.
    void Build()
    {
        built = true;
        for (size_t i = 0; i < listed.size(); ++i)
            Add(NameOf(listed[i]), listed[i].handle);
    }
    YProperty* Lookup(std::string_view name) const
    {
        const Entry* entry = Slot(name, std::hash<std::string_view>()(name));
        return entry->filled ? PropertyOf(entry->handle) : nullptr;
    }
    std::string_view NameOf(const Listed& entry) const
    {
        return entry.stable != nullptr ? std::string_view(entry.stable, entry.length)
                                       : NameOf(entry.offset, entry.length);
    }
    std::string_view NameOf(size_t offset, size_t length) const
    {
        return std::string_view(names).substr(offset, length);
    }
    // The entry of the name, or the free one where it would go.
    Entry* Slot(std::string_view name, size_t hash) const
    {
        const size_t mask = table.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask)
        {
            const Entry& entry = table[i];
            if (!entry.filled || (entry.hash == hash && NameOf(entry.offset, entry.length) == name))
                return const_cast<Entry*>(&entry);
        }
    }
    void Grow()
    {
        std::vector<Entry> old(table.size() * 2);
        old.swap(table);
        const size_t mask = table.size() - 1;
        for (const Entry& entry : old)
            if (entry.filled)
            {
                size_t i = entry.hash & mask;
                while (table[i].filled)
                    i = (i + 1) & mask;
                table[i] = entry;
            }
    }

    std::vector<Entry> table = std::vector<Entry>(kFirstSlots);
    std::string names;
    size_t used = 0;
    // The list's properties with their names as they were when the list was taken.
    std::vector<Listed> listed;
    // The next listed property the cursor tries.
    size_t cursor = 0;
    // Whether the table holds the listed properties (else only those made while reading).
    bool built = false;
    uint64_t everyName[kSignatureBits / 64] = {};

public:
    // The texts of the record being read when they are copied, kept between records for their
    // storage.
    std::string name;
    std::string typeName;
    std::string flags;
};

IRyxObject::IRyxObject()
    : m_registry(std::make_unique<Registry>()), m_persistSet(20), m_alive(std::make_shared<bool>(true))
{
}

IRyxObject::~IRyxObject()
{
    *m_alive = false;
}

void* IRyxObject::IQuery(uint32_t interfaceId, int)
{
    // The first base sits at the start of the object: the same address serves as IYObject,
    // ICallback and IRyxObject.
    if (interfaceId == IID_IYObject || interfaceId == IID_IRyxObject) return static_cast<ICallback*>(this);
    if (interfaceId == IID_IVTObjectHolder) return static_cast<IVTObjectHolder*>(this);
    return nullptr;
}

void IRyxObject::Destroy(int)
{
    delete this;
}

bool IRyxObject::FieldReadEmbeddedFile(YString& fileName, YString& relativeFileName, const char* folder,
                                       bool* extracted)
{
    bool wrote = false;
    const bool ok = YRyx::FieldReadEmbeddedFile(fileName, relativeFileName, folder, &wrote);
    // Recorded by its full path, which stays right whatever the current folder is at clean-up.
    if (ok)
        if (YTemporaryFileManager* manager = GetTempFileManager()) manager->AddFile(YFullPath(fileName), wrote);
    if (extracted != nullptr) *extracted = wrote;
    return ok;
}

void IRyxObject::SetSkipEmbedWarningMessage(int embedType, bool skip)
{
    if (embedType >= 0 && embedType <= 3) m_skipEmbedWarning[embedType] = skip;
}

bool IRyxObject::GetSkipEmbedWarningMessage(int embedType) const
{
    return embedType >= 0 && embedType <= 3 && m_skipEmbedWarning[embedType];
}

// ---- the name registry ----

YString IRyxObject::RegistryKey(const char* name)
{
    YString key = name != nullptr ? name : "";
    const unsigned length = key.GetLen();
    if (key.Find("::") >= 0 && length >= 5 && key[length - 1] == '&' && key[length - 5] == '&')
        return key.Left(length - 5);
    return key;
}

void IRyxObject::ObjectRegister(const char* name, IYObject* object)
{
    if (name == nullptr) return;
    const YString key = RegistryKey(name);
    if (key.Find("::") >= 0 && key.GetLen() == std::strlen(name))
    {
        if (YObject* named = AsYObject(object))
        {
            const YString label = named->GetObjectLabelName(false);
            if (!label.IsEmpty() && label.GetLen() < key.GetLen() && !m_registry->Has(label.ToChars()))
                m_registry->Add(label.ToChars(), object);
        }
    }
    m_registry->Add(key.ToChars(), object);
}

void IRyxObject::ObjectNameUnregister(const char* name)
{
    m_registry->RemoveName(RegistryKey(name).ToChars());
}

void IRyxObject::ObjectUnregister(IYObject* object)
{
    m_registry->RemoveObject(object);
}

void IRyxObject::ObjectUnregister(const std::vector<IYObject*>& objects)
{
    m_registry->RemoveObjects(objects);
}

IYObject* IRyxObject::ObjectFetch(const char* name)
{
    return m_registry->Find(RegistryKey(name).ToChars());
}

int IRyxObject::ObjectGetRegisteredCount() const
{
    return int(m_registry->byName.size());
}

void IRyxObject::SetAsideObjectRegistry()
{
    m_setAsideRegistries.push_back(std::move(m_registry));
    m_registry = std::make_unique<Registry>();
}

void IRyxObject::RestoreObjectRegistry()
{
    if (m_setAsideRegistries.empty()) return;
    m_registry = std::move(m_setAsideRegistries.back());
    m_setAsideRegistries.pop_back();
}

// ---- writing property lists ----

namespace
{
// The value of the property by the type the record gives, into a sink of the record's values;
// false when the layout has no value of that type (version 5: not stored).
template <class Sink> bool StorePropertyValue(YProperty* property, yPropertyType type, bool version5, Sink& sink)
{
    double vector[4];
    switch (type)
    {
    case ePropertyInt:
    case ePropertyEnum:
        sink.Int(Truncated(property->AsDouble()));
        return true;
    case ePropertyAction:
        if (version5) return false;
        [[fallthrough]];
    case ePropertyBool:
        sink.Int(property->AsDouble() != 0.0 ? 1 : 0);
        return true;
    case ePropertyDouble:
        sink.Double(property->AsDouble());
        return true;
    case ePropertyCharPtr:
        if (version5) return false;
        [[fallthrough]];
    case ePropertyString:
        sink.Text(TextOf(property));
        return true;
    case ePropertyTime:
        sink.Time(TimeOf(property));
        return true;
    case ePropertyVector4D:
    case ePropertyVector3D:
    case ePropertyColorRGB:
    case ePropertyColorRGBA:
        VectorOf(property, vector);
        for (int i = 0; i < VectorSize(type); ++i)
            sink.Double(vector[i]);
        return true;
    case ePropertyObject:
    case ePropertyReference:
        return true; // no value in either layout
    default:
        return false;
    }
}

// A property record's values after its texts: the value, then a user property's range or enum
// texts.
template <class Sink> void StorePropertyRecordValues(YProperty* property, yPropertyType type, YDataType* dataType,
                                                     bool user, Sink& sink)
{
    StorePropertyValue(property, type, false, sink);
    if (!user) return;
    if (dataType == YDataTypeEnum::DataType)
    {
        if (YStringList* texts = property->GetEnumStringList(false))
        {
            YString text;
            texts->GetText(text);
            sink.Text(text);
        }
    }
    else
    {
        sink.Double(property->GetPropertyMin());
        sink.Double(property->GetPropertyMax());
    }
}

// Values written to the file as they come; a value's getter may have destroyed the file since.
struct FieldSink
{
    YRyx& file;
    const std::shared_ptr<bool>& alive;
    void Int(int32_t value)
    {
        if (*alive) file.FieldWriteI(value);
    }
    void Double(double value)
    {
        if (*alive) file.FieldWriteD(value);
    }
    void Text(const char* text)
    {
        if (*alive) file.FieldWriteC(text);
    }
    void Time(YTime time)
    {
        if (*alive) file.FieldWriteT(time);
    }
};
} // namespace

bool IRyxObject::WritePropertyValue(YProperty* property, yPropertyType type, bool version5, const AliveFlag& alive)
{
    FieldSink sink{*this, alive};
    return StorePropertyValue(property, type, version5, sink);
}

void IRyxObject::WritePropertyRecord(YProperty* property, RecordValues& values, const AliveFlag& alive)
{
    const bool animatable = property->IsAnimatable();
    const bool user = property->IsUserProperty();
    YDataType* dataType = property->GetPropertyDataType();
    const yPropertyType type = animatable ? DataTypeToPropertyType(dataType) : property->GetPropertyType();
    const char* typeName = !animatable ? property->GetPropertyTypeName() : dataType != nullptr ? dataType->GetName() : "";
    const char* flags = !animatable ? (user ? "U" : "") : property->IsAnimated() ? (user ? "A+U" : "A+") : (user ? "AU" : "A");

    // The whole record gathered first and written at once; the value getters may call out, and a
    // call-out may destroy this file object.
    values.Clear();
    for (const char* text : {property->GetPropertyName(), typeName, flags})
        values.Text(text);
    StorePropertyRecordValues(property, type, dataType, user, values);
    if (*alive) WriteRecord("Property", values);
}

bool IRyxObject::FieldWritePropertiesList(YArrayTemplate<YProperty*>& properties)
{
    const std::vector<HdlYPlug> handles = Handles(properties);
    const AliveFlag alive = m_alive;
    FieldWriteBegin(m_beforeVersion6 ? "Properties" : "Properties60");
    FieldWriteBlockBegin();
    if (m_beforeVersion6)
    {
        FieldWriteBegin("Version");
        FieldWriteI(kPropertiesVersion);
        FieldWriteEnd();
    }
    std::optional<RecordValues> values;
    if (!m_beforeVersion6) values.emplace(*this);
    for (const HdlYPlug& handle : handles)
    {
        YProperty* property = PropertyOf(handle);
        if (property == nullptr || property->GetPropertyFlag(ePropertyFlagNotStored)) continue;
        YPlugHold hold(property);
        if (m_beforeVersion6)
            FieldWriteProperty(property);
        else
            WritePropertyRecord(property, *values, alive);
        if (!*alive) return true;
    }
    FieldWriteBlockEnd();
    FieldWriteEnd();
    return true;
}

bool IRyxObject::FieldWritePropertiesObject(IYObject* object)
{
    return WithOwnProperties(object, [this](YObject*, YArrayTemplate<YProperty*>& properties)
                             { FieldWritePropertiesList(properties); });
}

bool IRyxObject::FieldWriteProperty(YProperty* property)
{
    // Animatable properties are stored elsewhere in the version 5 layout.
    if (property == nullptr || property->GetPropertyFlag(ePropertyFlagNotStored) || property->IsAnimatable())
        return false;
    const AliveFlag alive = m_alive;
    FieldWriteBegin(property->GetPropertyName());
    const bool stored = WritePropertyValue(property, property->GetPropertyType(), true, alive);
    if (*alive) FieldWriteEnd();
    return stored;
}

// ---- reading property lists ----

void IRyxObject::ReadRecordTexts(int field, int instance, bool withName, RecordTexts& texts, PropertyIndex& index)
{
    if (IsBinary())
    {
        bool inPlace;
        {
            // The record's instance found once for its three texts; the run ends before the record
            // is selected again.
            ValueRun run(*this);
            inPlace = (!withName || NextTextInPlace(run, texts.name)) && NextTextInPlace(run, texts.typeName) &&
                      NextTextInPlace(run, texts.flags);
        }
        if (inPlace) return;
        FieldReadBegin(field, instance);
    }
    // A text read lasts until the next text read: each is copied.
    if (withName) texts.name = index.name = FieldReadC();
    texts.typeName = index.typeName = FieldReadC();
    texts.flags = index.flags = FieldReadC();
}

void IRyxObject::ReadPropertyRecord(const RecordTexts& texts, YObject* object, PropertyIndex& index,
                                    const AliveFlag& alive)
{
    bool animatable = false;
    bool user = false;
    bool animated = false;
    for (const char flag : texts.flags)
    {
        animatable |= flag == 'A';
        user |= flag == 'U';
        animated |= flag == '+';
    }
    YDataType* dataType = nullptr;
    yPropertyType type = ePropertyUnknown;
    if (animatable)
    {
        if (texts.typeName.data() != index.typeName.data()) index.typeName.assign(texts.typeName);
        dataType = YDataTypeGet(index.typeName.c_str());
        type = DataTypeToPropertyType(dataType);
    }
    else
    {
        type = PropertyTypeOfName(texts.typeName);
    }

    YProperty* property = index.Find(texts.name);
    if (property == nullptr && object != nullptr)
    {
        // Kept across the call-outs of the property's making.
        if (texts.name.data() != index.name.data()) index.name.assign(texts.name);
        const std::string& name = index.name;
        property = object->CreatePropertyFromType(name.c_str(), type, dataType, animatable, user, nullptr);
        if (property == nullptr && animatable && *alive)
            property = object->CreatePropertyFromType(name.c_str(), type, dataType, false, user, nullptr);
        if (!*alive) return;
        if (property != nullptr)
        {
            if (!user) property->GetPropertyInfo()->ModifyFlag(YPropertyInfo::eTemporary, true);
            index.Add(name, HdlYPlug(property));
        }
    }
    if (property == nullptr) return;
    const RecordHold hold(property, object);
    if (animated) property->ModifyPropertyFlag(ePropertyFlagAnimated, true);

    // The value by the record's type, set in the property's own form: numbers through the number
    // setter, which converts to whatever the property holds; times and vectors only into a
    // property that holds that kind of value.
    double vector[4] = {0.0, 0.0, 0.0, 0.0};
    switch (type)
    {
    case ePropertyInt:
    case ePropertyEnum:
        property->SetDouble(FieldReadI());
        break;
    case ePropertyBool:
    case ePropertyAction:
        property->SetDouble(FieldReadI() != 0 ? 1.0 : 0.0);
        break;
    case ePropertyDouble:
        property->SetDouble(FieldReadD());
        break;
    case ePropertyCharPtr:
    case ePropertyString:
        property->SetString(FieldReadC());
        break;
    case ePropertyTime:
    {
        YTime time = FieldReadT();
        if (property->GetPropertyType() == ePropertyTime) property->SetData(&time, 0, nullptr, nullptr);
        break;
    }
    case ePropertyVector4D:
    case ePropertyVector3D:
    case ePropertyColorRGB:
    case ePropertyColorRGBA:
    {
        // The run ends before the value is set, which may call out.
        ValueRun run(*this);
        for (int i = 0; i < VectorSize(type); ++i)
            vector[i] = run.D();
    }
        if (IsVectorType(property->GetPropertyType())) property->SetData(vector, 0, nullptr, nullptr);
        break;
    default:
        break; // no value, or none this layout knows
    }
    if (!*alive || property->IsDestroyPending() || !user) return;
    // A user property's texts or limits: one value left is the enumeration texts, two the limits.
    const int left = FieldReadGetRemain();
    if (left == 1)
    {
        if (YStringList* texts = property->GetEnumStringList(true)) texts->SetText(FieldReadC());
    }
    else if (left >= 2)
    {
        const double minimum = FieldReadD();
        const double maximum = FieldReadD();
        property->SetPropertyMinMax(minimum, maximum);
    }
}

bool IRyxObject::FieldReadPropertiesList(YArrayTemplate<YProperty*>& properties, YObject* object)
{
    const AliveFlag alive = m_alive;
    YPlugHold holdObject(object);
    if (m_beforeVersion6)
    {
        if (!FieldReadBegin("Properties")) return true;
        if (FieldReadBlockBegin())
        {
            if (FieldReadI("Version", 0) >= kPropertiesVersion)
            {
                for (const HdlYPlug& handle : Handles(properties))
                {
                    FieldReadProperty(PropertyOf(handle));
                    if (!*alive) return true;
                }
            }
            FieldReadBlockEnd();
        }
        FieldReadEnd();
        return true;
    }

    if (!FieldReadBegin("Properties60")) return true;
    if (FieldReadBlockBegin())
    {
        // The spare index, unless a list read from a call-out holds it.
        std::unique_ptr<PropertyIndex> owned =
            m_spareIndex != nullptr ? std::move(m_spareIndex) : std::make_unique<PropertyIndex>();
        PropertyIndex& index = *owned;
        index.Reset(properties);
        const int records = FieldGetInstanceCount("Property");
        const int recordField = records > 0 ? FieldGetIndex("Property") : -1;
        // A field that is there has an index, unless sorting the names found no memory.
        YRequireGrowth(records <= 0 || recordField >= 0);
        // Without "Property" records the block is the older layout: one field per property.
        const int count = records > 0 ? records : FieldGetCount();
        RecordTexts texts;
        for (int n = 0; n < count; ++n)
        {
            if (records > 0)
            {
                if (!FieldReadBegin(recordField, n)) continue;
                ReadRecordTexts(recordField, n, true, texts, index);
            }
            else
            {
                index.name = FieldGetName(n);
                texts.name = index.name;
                if (!FieldReadBegin(n, 0)) continue;
                ReadRecordTexts(n, 0, false, texts, index);
            }
            ReadPropertyRecord(texts, object, index, alive);
            if (!*alive) return true;
            FieldReadEnd();
        }
        m_spareIndex = std::move(owned);
        FieldReadBlockEnd();
    }
    FieldReadEnd();
    return true;
}

bool IRyxObject::FieldReadPropertiesObject(IYObject* object)
{
    return WithOwnProperties(object, [this](YObject* owner, YArrayTemplate<YProperty*>& properties)
                             { FieldReadPropertiesList(properties, owner); });
}

bool IRyxObject::FieldReadProperty(YProperty* property)
{
    if (property == nullptr || property->GetPropertyFlag(ePropertyFlagNotStored) || property->IsAnimatable())
        return false;
    if (!FieldReadBegin(property->GetPropertyName())) return false;
    const AliveFlag alive = m_alive;
    YPlugHold hold(property);
    // The values the field has replace the current ones; those it lacks stay.
    const bool hasValue = FieldReadGetRemain() > 0;
    bool known = true;
    double vector[4];
    switch (property->GetPropertyType())
    {
    case ePropertyInt:
    case ePropertyBool:
    case ePropertyEnum:
        if (hasValue) property->SetInteger(FieldReadI());
        break;
    case ePropertyDouble:
        if (hasValue) property->SetDouble(FieldReadD());
        break;
    case ePropertyTime:
        if (hasValue)
        {
            YTime time = FieldReadT();
            property->SetData(&time, 0, nullptr, nullptr);
        }
        break;
    case ePropertyString:
        if (hasValue) property->SetString(FieldReadC());
        break;
    case ePropertyVector4D:
    case ePropertyVector3D:
    case ePropertyColorRGB:
    case ePropertyColorRGBA:
        if (!hasValue) break;
        VectorOf(property, vector);
        for (int i = 0; i < VectorSize(property->GetPropertyType()) && FieldReadGetRemain() > 0; ++i)
            vector[i] = FieldReadD();
        property->SetData(vector, 0, nullptr, nullptr);
        break;
    case ePropertyObject:
    case ePropertyReference:
        break;
    default:
        known = false;
        break;
    }
    // A listener of the value may have destroyed this file object.
    if (*alive) FieldReadEnd();
    return known;
}

// ---- generic persistence ----

IRyxStorable* IRyxObject::Storable(IYObject* object)
{
    return static_cast<IRyxStorable*>(IQUERYFNC(object, IID_IRyxStorable, 0));
}

YString IRyxObject::StorableObjectName(IYObject* object, IRyxStorable* storable)
{
    if (YObject* named = AsYObject(object)) return named->GetObjectReferenceName();
    return YString(storable->GetStorableName());
}

bool IRyxObject::RetrieveMade(IYObject* made, int stage, bool& gone)
{
    gone = false;
    bool retrieved = false;
    if (IRyxStorable* storable = Storable(made))
    {
        const AliveFlag alive = m_alive;
        {
            YPlugHold hold(AsYObject(made));
            retrieved = storable->Retrieve(this, stage);
        }
        gone = !*alive;
    }
    if (!retrieved && made != nullptr) made->Destroy(0);
    return retrieved;
}

bool IRyxObject::FieldWriteObjectBegin(IYObject* object)
{
    IRyxStorable* storable = Storable(object);
    if (storable == nullptr) return false;
    FieldWriteObjectBegin(storable->GetStorableTypeName(), StorableObjectName(object, storable),
                          storable->GetStorableSubType());
    return true;
}

bool IRyxObject::FieldWriteObject(IYObject* object)
{
    if (!FieldWriteObjectBegin(object)) return false;
    const AliveFlag alive = m_alive;
    YPlugHold hold(AsYObject(object));
    const bool stored = Storable(object)->Store(this, kStoreStage);
    if (*alive) FieldWriteObjectEnd();
    return stored;
}

bool IRyxObject::FieldWriteObjectReference(const char* fieldName, IYObject* object)
{
    IRyxStorable* storable = Storable(object);
    if (storable == nullptr) return false;
    FieldWriteBegin(fieldName);
    FieldWriteC(StorableObjectName(object, storable));
    FieldWriteEnd();
    return true;
}

bool IRyxObject::FieldWriteObjectReference(IYObject* object)
{
    IRyxStorable* storable = Storable(object);
    if (storable == nullptr) return false;
    FieldWriteC(StorableObjectName(object, storable));
    return true;
}

bool IRyxObject::FieldReadBeginObject(IYObject* object, const char* fieldName, int stage)
{
    if (!FieldReadBegin(fieldName)) return false;
    if (!FieldReadBlockBegin())
    {
        FieldReadEnd();
        return false;
    }
    if (IRyxStorable* storable = Storable(object))
    {
        const AliveFlag alive = m_alive;
        YPlugHold hold(AsYObject(object));
        if (storable->Retrieve(this, stage) && *alive) MarkObjectAsPersisted(storable->GetStorableName(), object);
    }
    return true;
}

IYObject* IRyxObject::FieldReadBeginObject(const char* fieldName, int stage)
{
    return FieldReadBeginObjectAppend("", fieldName, nullptr, 0, stage, nullptr);
}

IYObject* IRyxObject::FieldReadBeginObject(const char* fieldName, int stage, bool* found)
{
    return FieldReadBeginObjectAppend("", fieldName, nullptr, 0, stage, found);
}

IYObject* IRyxObject::FieldReadBeginObject(const char* fieldName, char* nameBuffer, int bufferSize, int stage,
                                           bool* found)
{
    return FieldReadBeginObjectAppend("", fieldName, nameBuffer, bufferSize, stage, found);
}

IYObject* IRyxObject::FieldReadBeginObjectAppend(const char* suffix, const char* fieldName, int stage)
{
    return FieldReadBeginObjectAppend(suffix, fieldName, nullptr, 0, stage, nullptr);
}

namespace
{
// The "Type" of the object's block; "Default" when missing or empty.
YString ObjectType(YRyx& file)
{
    YString type = file.FieldReadC("Type", "");
    return type.IsEmpty() ? YString("Default") : type;
}

YString StorableGroup(const char* fieldName)
{
    return YString(kStorableGroup) + (fieldName != nullptr ? fieldName : "");
}
} // namespace

IYObject* IRyxObject::FieldReadBeginObjectAppend(const char* suffix, const char* fieldName, char* nameBuffer,
                                                 int bufferSize, int stage, bool* found)
{
    if (found != nullptr) *found = false;
    if (!FieldReadBegin(fieldName)) return nullptr;
    YString name = FieldReadC();
    const YString cut = suffix != nullptr ? suffix : "";
    while (!cut.IsEmpty() && name.GetLen() >= cut.GetLen() && name.Right(cut.GetLen()) == cut)
        name = name.Left(name.GetLen() - cut.GetLen());
    const YString key = name + cut;
    IYObject* registered = found != nullptr ? ObjectFetch(key) : nullptr;
    if (!FieldReadBlockBegin())
    {
        FieldReadEnd();
        return nullptr;
    }
    if (registered != nullptr)
    {
        *found = true;
        return registered;
    }
    IYObject* made = Object_Create(StorableGroup(fieldName), ObjectType(*this), nullptr, name, nullptr, 0);
    bool gone = false;
    const bool retrieved = RetrieveMade(made, stage, gone);
    if (gone) return retrieved ? made : nullptr;
    if (retrieved)
    {
        if (nameBuffer != nullptr && bufferSize > 0)
        {
            const size_t length = name.GetLen() < unsigned(bufferSize) ? name.GetLen() : size_t(bufferSize) - 1;
            std::memcpy(nameBuffer, name.ToChars(), length);
            nameBuffer[length] = '\0';
        }
        ObjectRegister(key, made);
        MarkObjectAsPersisted(name, made);
        return made;
    }
    FieldReadBlockEnd();
    FieldReadEnd();
    return nullptr;
}

IYObject* IRyxObject::FieldReadBeginObjectWithDuplicate(const char* fieldName, int stage, IYObject** previous)
{
    if (previous != nullptr) *previous = nullptr;
    if (!FieldReadBegin(fieldName)) return nullptr;
    YString name = FieldReadC();
    if (!FieldReadBlockBegin())
    {
        FieldReadEnd();
        return nullptr;
    }
    const YString type = ObjectType(*this);
    const YString group = StorableGroup(fieldName);
    IYObject* made = Object_Create(group, type, nullptr, name, nullptr, 0);
    IRyxStorable* storable = Storable(made);
    if (storable != nullptr && (type == "BindPose" || type == "RestPose")) name = storable->GetStorableName();
    if (previous != nullptr)
    {
        *previous = ObjectFetch(name);
        if (*previous != nullptr) ObjectUnregister(*previous);
    }
    bool gone = false;
    const bool retrieved = RetrieveMade(made, stage, gone);
    if (gone) return retrieved ? made : nullptr;
    if (retrieved)
    {
        ObjectRegister(name, made);
        MarkObjectAsPersisted(name, made);
        return made;
    }
    if (fieldName != nullptr && YAsciiCaseCompare(fieldName, "Model") == 0)
    {
        if (IYObject* fallback = Object_Create(group, "Null", nullptr, name, nullptr, 0))
        {
            ObjectRegister(name, fallback);
            return fallback;
        }
    }
    FieldReadBlockEnd();
    FieldReadEnd();
    return nullptr;
}

void IRyxObject::FieldReadEndObject()
{
    FieldReadBlockEnd();
    FieldReadEnd();
}

IYObject* IRyxObject::FieldReadObjectReference(const char* fieldName)
{
    return FieldReadObjectReferenceAppend(fieldName, "");
}

IYObject* IRyxObject::FieldReadObjectReference()
{
    return FieldReadObjectReferenceAppend("");
}

IYObject* IRyxObject::FieldReadObjectReferenceAppend(const char* fieldName, const char* suffix)
{
    if (!FieldReadBegin(fieldName)) return nullptr;
    IYObject* object = FieldReadObjectReferenceAppend(suffix);
    FieldReadEnd();
    return object;
}

IYObject* IRyxObject::FieldReadObjectReferenceAppend(const char* suffix)
{
    return ObjectFetch(YString(FieldReadC()) + (suffix != nullptr ? suffix : ""));
}

void IRyxObject::MarkObjectAsPersisted(const char* name, IYObject* object)
{
    if (name != nullptr) m_persisted.emplace(name, HdlYObject(AsYObject(object)));
}

// ---- persist and cleanup lists ----

void IRyxObject::SpecifyObjectsToPersist(YObjectSet* set, bool restrict)
{
    m_persistEntity = set != nullptr ? set->GetEntity() : HdlYObjectTemplate<YEntity>();
    m_persistRestrict = restrict;
    m_persistSet.Clear();
    if (!restrict || set == nullptr) return;
    YObjectList members;
    set->ListObjects(members, -1);
    for (int i = 0; i < members.GetCount(); ++i)
        if (YObject* member = members[i].Get()) m_persistSet.Add(reinterpret_cast<uintptr_t>(member), 1);
}

bool IRyxObject::MustPersist(IYObject* object)
{
    YObject* named = AsYObject(object);
    if (named != nullptr && !named->IsPartOfEntity(m_persistEntity)) return false;
    if (!m_persistRestrict) return true;
    if (object == nullptr) return false;
    return m_persistSet.Get(reinterpret_cast<uintptr_t>(named)) != 0;
}

bool IRyxObject::AddToCleanupCallback(YObject* object)
{
    if (!m_beforeVersion6) return false;
    if (m_cleanupList == nullptr) m_cleanupList = std::make_unique<std::vector<HdlYObject>>();
    m_cleanupList->emplace_back(object);
    return true;
}

void IRyxObject::DoCleanupCallback()
{
    if (m_cleanupList == nullptr) return;
    // A copy: a retrieve may add to the list, destroy listed objects or the file object itself.
    const std::vector<HdlYObject> listed = *m_cleanupList;
    const AliveFlag alive = m_alive;
    for (const HdlYObject& handle : listed)
    {
        YObject* object = handle.Get();
        IRyxStorable* storable = Storable(object);
        if (storable == nullptr) continue;
        YPlugHold hold(object);
        storable->Retrieve(this, kCleanupStage);
        if (!*alive) return;
    }
}

} // namespace ryxsdk_600
