// The 3DS chunk layer's keyframe records: object, omni-light, spot-light and camera nodes with their
// tracks, and the keyframe settings.
#include "formats3d/ychunk3ds.h"

namespace ryxsdk_600
{

namespace
{
// ---- track values

void WriteValue3ds(ChunkWriter3ds& out, const point3ds& v)
{
    // The WriteValue3ds and ReadValue3ds overloads are chosen by a track's value type, so a new
    // value type needs one of each, taking its fields in the same order.
    out.Point(v);
}
void WriteValue3ds(ChunkWriter3ds& out, const fcolor3ds& v)
{
    out.Color(v);
}
void WriteValue3ds(ChunkWriter3ds& out, const kfrotkey3ds& v)
{
    // The angle goes before the axis, and the matching ReadValue3ds overload takes the four floats
    // in this same order.
    out.F32(v.angle);
    out.F32(v.x);
    out.F32(v.y);
    out.F32(v.z);
}
void WriteValue3ds(ChunkWriter3ds& out, const float& v)
{
    out.F32(v);
}
void WriteValue3ds(ChunkWriter3ds& out, const name3ds& v)
{
    out.String(v.name);
}

void ReadValue3ds(ChunkReader3ds& in, point3ds& v)
{
    v = in.Point();
}
void ReadValue3ds(ChunkReader3ds& in, fcolor3ds& v)
{
    v = in.Color();
}
void ReadValue3ds(ChunkReader3ds& in, kfrotkey3ds& v)
{
    // Four floats are read, 16 bytes in all, which is the size MinValueSize3ds gives for this
    // type.
    v.angle = in.F32();
    v.x = in.F32();
    v.y = in.F32();
    v.z = in.F32();
}
void ReadValue3ds(ChunkReader3ds& in, float& v)
{
    v = in.F32();
}
void ReadValue3ds(ChunkReader3ds& in, name3ds& v)
{
    // A name varies in length, so this is the value that can fail as too long as well as by
    // running out of data.
    in.String(v.name);
}

// The fewest bytes a value takes in the file: what bounds a key count before anything is allocated.
template <class T> constexpr size_t MinValueSize3ds()
{
    // A name is a fixed buffer in memory but can be a single byte in the file, so sizeof would
    // refuse good tracks of short names. The last branch relies on the value being as large in
    // memory as in the file. A type that is larger in memory needs a branch of its own.
    if constexpr (std::is_same_v<T, name3ds>)
        return 1;
    else if constexpr (std::is_same_v<T, kfrotkey3ds>)
        return 16;
    else
        return sizeof(T);
}

// Track header, then per key: frame, spline flags, the floats the flags name.
void WriteTrackKeys3ds(ChunkWriter3ds& out, const keytrack3ds& track, size_t k)
{
    const keyheader3ds& key = track.keys[k];
    out.U32(key.frame);
    out.U16(key.splineFlags);
    // The position in this array is the flag bit, from bit 0 for tension to bit 4 for easeFrom,
    // and ReadKey3ds uses the same order. With splineFlags 0x05 only tension and bias follow, so
    // the key takes 4 + 2 + 8 = 14 bytes. Higher bits are stored in the flags but bring no float.
    const float values[5] = {key.tension, key.continuity, key.bias, key.easeTo, key.easeFrom};
    for (int bit = 0; bit < 5; ++bit)
        if (key.splineFlags & (1u << bit)) out.F32(values[bit]);
}

// The header takes 14 bytes: flags (2), two zero words (8) and the key count (4).
// ReadKeyHeaders3ds reads the same layout and drops the two middle words.
void WriteTrackHeader3ds(ChunkWriter3ds& out, const keytrack3ds& track)
{
    out.U16(track.flags);
    out.U32(0);
    out.U32(0);
    out.U32(track.keyCount);
}

// Appends one child chunk holding the track header and then each key directly followed by its
// value. It indexes both arrays up to keyCount without a check, so CheckTrack3ds has to pass
// first.
template <class T> void AddTrack3ds(chunk3ds* node, uint16_t id, const track3ds<T>& track)
{
    // A track without keys leaves no chunk at all, so on reading the record keeps its initial
    // empty track.
    if (track.keyCount == 0) return;
    ChunkWriter3ds out(*node->Append(id));
    WriteTrackHeader3ds(out, track);
    for (size_t k = 0; k < track.keyCount; ++k)
    {
        WriteTrackKeys3ds(out, track, k);
        WriteValue3ds(out, track.values[k]);
    }
}

// The form for a track whose keys carry no value: the frame, flags and spline floats are the whole
// entry. CheckKeyTrack3ds has to pass first, as the keys are indexed up to keyCount.
void AddKeyTrack3ds(chunk3ds* node, uint16_t id, const keytrack3ds& track)
{
    if (track.keyCount == 0) return;
    ChunkWriter3ds out(*node->Append(id));
    WriteTrackHeader3ds(out, track);
    for (size_t k = 0; k < track.keyCount; ++k)
        WriteTrackKeys3ds(out, track, k);
}

// Why a chunk of a node failed to read, for the error: a name too long, or a key count the chunk
// cannot hold (with the counts); else its data was cut short.
struct NodeFault3ds
{
    // Takes precedence over count when NodeFailed3ds picks the cause and the error code.
    bool tooLong = false;
    // Ready-made error text, starting with its own colon where KeyRead3ds fills it; empty when the
    // key count is not the cause.
    std::string count;
};

// Reads the 14-byte track header, bounds the key count by the bytes left and only then sizes the
// key array. valueSize is the smallest file size of one value, 0 for a track without values. On
// success count, keyCount and the size of keys agree; sizing the values is left to the caller.
bool ReadKeyHeaders3ds(ChunkReader3ds& in, keytrack3ds& track, size_t valueSize, size_t& count,
                       NodeFault3ds& fault)
{
    track.flags = in.U16();
    in.U32();
    in.U32();
    const uint32_t keys = in.U32();
    // The count means nothing if the header itself was cut short, so this test comes before the
    // count is used. The fault stays empty, which is reported as data cut short.
    if (!in.ok) return false;
    // Each key takes at least its frame, flags and smallest value.
    if (keys > in.Remain() / (6 + valueSize))
    {
        // Dividing the bytes left, rather than multiplying the count, keeps a huge count from
        // overflowing the test. For rotations a key takes at least 6 + 16 = 22 bytes, so 100 bytes
        // left allow 100 / 22 = 4 keys, and a count of 5 ends here before any allocation.
        fault.count = CountFault3ds(keys, 6 + valueSize, in.Remain(), true);
        return false;
    }
    count = keys;
    track.keyCount = keys;
    track.keys.resize(keys);
    return true;
}

// Reads one key without testing for failure; the caller does that through KeyRead3ds once the
// value has been read too.
void ReadKey3ds(ChunkReader3ds& in, keyheader3ds& key)
{
    key.frame = in.U32();
    key.splineFlags = in.U16();
    // Must list the fields in the order of the array in WriteTrackKeys3ds. A float whose bit is
    // clear is not in the data, so its field keeps the value it had.
    float* values[5] = {&key.tension, &key.continuity, &key.bias, &key.easeTo, &key.easeFrom};
    for (int bit = 0; bit < 5; ++bit)
        if (key.splineFlags & (1u << bit)) *values[bit] = in.F32();
}

// False when key k of count ran past the chunk's end: its spline flags asked for more than the count
// allowed for.
bool KeyRead3ds(const ChunkReader3ds& in, size_t k, size_t count, NodeFault3ds& fault)
{
    // Copied before the early return, so that a name too long is reported as such and not as a
    // count that runs past the chunk.
    fault.tooLong = in.tooLong;
    if (in.ok || in.tooLong) return in.ok;
    // k counts from 0 and the message from 1: with count 4 and a failure at k = 1 it says "key 2
    // of 4 cut short".
    fault.count = ": count " + std::to_string(count) + " runs past its chunk (key " + std::to_string(k + 1) +
                  " of " + std::to_string(count) + " cut short)";
    return false;
}

// Reads a track with values, the counterpart of AddTrack3ds. On failure the track can be left
// partly filled, so callers read into a local record and drop it.
template <class T> bool ReadTrack3ds(const chunk3ds& chunk, track3ds<T>& track, NodeFault3ds& fault)
{
    ChunkReader3ds in(chunk);
    size_t count = 0;
    if (!ReadKeyHeaders3ds(in, track, MinValueSize3ds<T>(), count, fault)) return false;
    // Sized only after ReadKeyHeaders3ds has bounded the count, and to the same length as the
    // keys.
    track.values.resize(count);
    for (size_t k = 0; k < count; ++k)
    {
        ReadKey3ds(in, track.keys[k]);
        ReadValue3ds(in, track.values[k]);
        // Tested after each key, so the loop stops at the first one cut short and the message can
        // name it. The minimum size used for the bound leaves out the optional spline floats, so
        // this can still fail after the count was accepted.
        if (!KeyRead3ds(in, k, count, fault)) return false;
    }
    return true;
}

// The counterpart of AddKeyTrack3ds. With no value the smallest key is 6 bytes, hence the 0 passed
// to ReadKeyHeaders3ds.
bool ReadKeyTrack3ds(const chunk3ds& chunk, keytrack3ds& track, NodeFault3ds& fault)
{
    ChunkReader3ds in(chunk);
    size_t count = 0;
    if (!ReadKeyHeaders3ds(in, track, 0, count, fault)) return false;
    for (size_t k = 0; k < count; ++k)
    {
        ReadKey3ds(in, track.keys[k]);
        if (!KeyRead3ds(in, k, count, fault)) return false;
    }
    return true;
}

// Guards the unchecked indexing in AddTrack3ds against a record whose keyCount was set without
// resizing its arrays. Arrays longer than keyCount pass, and their extra entries are not written.
template <class T> bool CheckTrack3ds(YToolkit3ds& kit, const track3ds<T>& track, const char* operation)
{
    if (track.keys.size() >= track.keyCount && track.values.size() >= track.keyCount) return true;
    kit.Fail(eBadArgument3ds, std::string(operation) + ": a track's arrays are shorter than its key count");
    return false;
}

// The same test for a track without values, where the key array is the only one to compare.
bool CheckKeyTrack3ds(YToolkit3ds& kit, const keytrack3ds& track, const char* operation)
{
    if (track.keys.size() >= track.keyCount) return true;
    kit.Fail(eBadArgument3ds, std::string(operation) + ": a track's arrays are shorter than its key count");
    return false;
}

// Tracks allocated for key counts: every key zero, every value zero.
template <class T> void InitTrack3ds(track3ds<T>& track, uint32_t count)
{
    // keyCount and both arrays are set together, which keeps the record acceptable to
    // CheckTrack3ds. A count of 0 gives empty arrays, and such a track is later left out of the
    // file.
    track.keyCount = count;
    track.keys.assign(count, keyheader3ds());
    track.values.assign(count, T());
}

// ---- nodes

// A new node at its place in the keyframe section: its identifier (numbered on writing) and header.
chunk3ds* AddNode3ds(database3ds* database, uint16_t kind, const char* name, uint16_t flags1, uint16_t flags2,
                     const char* parent)
{
    chunk3ds* node = Keyframes3ds(database, true)->Add(kind);
    // The -1 only holds the place of the number the node gets on writing.
    ChunkWriter3ds(*node->Append(eNodeId3ds)).I16(-1);
    ChunkWriter3ds header(*node->Append(eNodeHeader3ds));
    header.String(name, eObjectNameLength3ds);
    header.U16(flags1);
    header.U16(flags2);
    // The last header field is a placeholder here. The parent is kept by name in parentName, and
    // ReadNodeHeader3ds skips this field.
    header.I16(-1);
    // The length is capped, so a parent that fills its array without a terminator is not read past
    // eParentNameLength3ds characters.
    node->parentName.assign(parent, strnlen(parent, eParentNameLength3ds));
    // The lists hold chunk pointers and names gathered before this node existed. They are emptied
    // so that a later GetLists call does not answer from the old set.
    database->lists = database3ds::Lists();
    return node;
}

// The header and parent name of a node; false on bad data.
bool ReadNodeHeader3ds(const chunk3ds& node, char (&name)[eObjectNameLength3ds + 1], uint16_t& flags1,
                       uint16_t& flags2, char (&parent)[eParentNameLength3ds + 1], bool& tooLong)
{
    // Set first because a node without a header counts as success: it comes back with an empty
    // name and with the flags as the caller had them.
    name[0] = 0;
    // The parent comes from the node's parentName, not from the header, so it is filled in even
    // when there is no header chunk.
    SetName3ds(parent, node.parentName.c_str());
    const chunk3ds* header = node.Find(eNodeHeader3ds);
    if (!header) return true;
    ChunkReader3ds in(*header);
    in.String(name);
    flags1 = in.U16();
    flags2 = in.U16();
    // Steps over the parent field, which is not used here, but still makes a header that ends
    // before it fail.
    in.I16();
    tooLong = in.tooLong;
    return in.ok;
}

// Turns a fault into the kit's error, and returns false in every case so that a reader can report
// and leave in one statement. A fault with neither field set means the data was cut short.
bool NodeFailed3ds(YToolkit3ds& kit, const chunk3ds& chunk, const NodeFault3ds& fault)
{
    const std::string cause = fault.tooLong          ? ": name too long"
                              : !fault.count.empty() ? fault.count
                                                     : ": data cut short";
    ChunkFail3ds(kit, fault.tooLong ? eStringTooLong3ds : eReadFailed3ds, chunk, cause, "Keyframe");
    return false;
}

// A node whose header failed to read: the header is the chunk at fault.
bool HeaderFailed3ds(YToolkit3ds& kit, const chunk3ds& node, bool tooLong)
{
    const chunk3ds* header = node.Find(eNodeHeader3ds);
    // The count text stays empty, since a header holds no key count: the cause is either a name
    // too long or data cut short.
    return NodeFailed3ds(kit, header ? *header : node, NodeFault3ds{tooLong, {}});
}

// Reads the tracks of a node whose identifiers the visitor knows; the visitor gives false on bad data.
template <class Visit> bool ReadNodeChunks3ds(YToolkit3ds& kit, const chunk3ds& node, Visit visit)
{
    // Children are visited in stored order and the first failure ends the walk. The visitor is
    // also handed chunks it has no use for, such as the node header, and must answer true for
    // those.
    for (const auto& child : node.children)
    {
        NodeFault3ds fault;
        if (!visit(*child, fault)) return NodeFailed3ds(kit, *child, fault);
    }
    return true;
}

// Fills the record in two passes: the header and parent name first, then the remaining chunks by
// identifier. The record may be half filled when this returns false.
bool ReadObjectMotion3ds(YToolkit3ds& kit, const chunk3ds& node, objectmotion3ds& motion)
{
    bool tooLong = false;
    if (!ReadNodeHeader3ds(node, motion.name, motion.flags1, motion.flags2, motion.parent, tooLong))
        return HeaderFailed3ds(kit, node, tooLong);
    return ReadNodeChunks3ds(kit, node,
                             [&](const chunk3ds& chunk, NodeFault3ds& fault)
                             {
                                 // Serves the small chunks only. The track readers open a reader
                                 // of their own on the same chunk and return directly, so the
                                 // fault they set is not overwritten by the lines after the
                                 // switch.
                                 ChunkReader3ds in(chunk);
                                 switch (chunk.id)
                                 {
                                 case eInstanceName3ds: in.String(motion.instance); break;
                                 case ePivot3ds: motion.pivot = in.Point(); break;
                                 case eBoundBox3ds:
                                     motion.boundMin = in.Point();
                                     motion.boundMax = in.Point();
                                     break;
                                 case eMorphSmooth3ds: motion.morphSmoothing = in.F32(); break;
                                 case ePositionTrack3ds: return ReadTrack3ds(chunk, motion.position, fault);
                                 case eRotationTrack3ds: return ReadTrack3ds(chunk, motion.rotation, fault);
                                 case eScaleTrack3ds: return ReadTrack3ds(chunk, motion.scale, fault);
                                 case eMorphTrack3ds: return ReadTrack3ds(chunk, motion.morph, fault);
                                 case eHideTrack3ds: return ReadKeyTrack3ds(chunk, motion.hide, fault);
                                 default: break;
                                 }
                                 // Reached by the small chunks and by unknown ones. An unknown
                                 // chunk has read nothing through this reader, so it does not stop
                                 // the node from loading.
                                 fault.tooLong = in.tooLong;
                                 return in.ok;
                             });
}

// A light or camera node with its target: the first target node of the kind with the same name.
template <class Motion, class Visit>
bool ReadTargetMotion3ds(YToolkit3ds& kit, const chunk3ds& node, const chunk3ds* target, Motion& motion, Visit visit)
{
    bool tooLong = false;
    if (!ReadNodeHeader3ds(node, motion.name, motion.flags1, motion.flags2, motion.parent, tooLong))
        return HeaderFailed3ds(kit, node, tooLong);
    if (!ReadNodeChunks3ds(kit, node,
                           [&](const chunk3ds& chunk, NodeFault3ds& fault)
                           {
                               // Lights with a target and cameras both have a position track, so
                               // it is handled here and visit sees only the chunks of other kinds.
                               if (chunk.id == ePositionTrack3ds) return ReadTrack3ds(chunk, motion.position, fault);
                               return visit(chunk, fault);
                           }))
        return false;
    // A missing target is not an error: the record is accepted with its target fields as they were
    // initialised.
    if (!target) return true;
    // The target's name is read only because ReadNodeHeader3ds needs somewhere to put it. The
    // target was looked up by the light's or camera's own name, so it tells nothing new.
    char targetName[eObjectNameLength3ds + 1];
    if (!ReadNodeHeader3ds(*target, targetName, motion.targetFlags1, motion.targetFlags2, motion.targetParent,
                           tooLong))
        return HeaderFailed3ds(kit, *target, tooLong);
    // Of the target's chunks only the position track is taken. A fault in the target fails the
    // whole record, even though the light or camera itself read well.
    return ReadNodeChunks3ds(kit, *target,
                             [&](const chunk3ds& chunk, NodeFault3ds& fault)
                             {
                                 if (chunk.id == ePositionTrack3ds)
                                     return ReadTrack3ds(chunk, motion.targetPosition, fault);
                                 return true;
                             });
}

// Gives null for a name not in the map. For a target that means there is none; for the node itself
// the callers dereference the result, so the map must hold the name of each node in the matching
// list.
chunk3ds* FindByName3ds(const std::unordered_map<std::string, chunk3ds*>& byName, const std::string& name)
{
    const auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
}

using NodeList3ds = std::vector<chunk3ds*> database3ds::Lists::*;
using NodeNames3ds = std::unordered_map<std::string, chunk3ds*> database3ds::Lists::*;

// Hands out the light or camera named by the index-th node of its kind, with its target; visit reads
// the tracks of the kind (the position track aside).
template <class Motion, class Visit>
void GetTargetMotion3ds(YToolkit3ds& kit, database3ds* database, uint32_t index, Motion** motion,
                        const char* operation, NodeList3ds nodes, NodeNames3ds byName, NodeNames3ds targetByName,
                        Visit visit)
{
    // A null record pointer is reported as an error, while a null database returns quietly, as
    // does an index past the end. In the quiet cases the caller's record is left as it was.
    if (!motion) return kit.Fail(eBadArgument3ds, std::string(operation) + " needs a record pointer");
    if (!database) return;
    Guard3ds(kit, operation,
             [&]
             {
                 const database3ds::Lists& lists = database->GetLists();
                 if (index >= (lists.*nodes).size()) return;
                 // The index only selects a name, and the node is then fetched by that name. With
                 // nodes named A, B, A, the indexes 0 and 2 therefore give the same record,
                 // because the map holds one node per name.
                 const std::string name = NodeName3ds(*(lists.*nodes)[index]);
                 // Filled locally and handed over only after the node and its target have both
                 // read well, so a failure does not leave the caller with a partial record.
                 Motion read;
                 if (ReadTargetMotion3ds(kit, *FindByName3ds(lists.*byName, name),
                                         FindByName3ds(lists.*targetByName, name), read,
                                         [&](const chunk3ds& chunk, NodeFault3ds& fault)
                                         { return visit(read, chunk, fault); }))
                     Deliver3ds(motion, std::move(read));
             });
}
} // namespace

// ---- object nodes

uint32_t YToolkit3ds::GetObjectNodeCount3ds(database3ds* database)
{
    // Stays 0 when the database is null, so a caller looping up to the count simply does nothing.
    uint32_t count = 0;
    if (database)
        Guard3ds(*this, "GetObjectNodeCount3ds", [&] { count = uint32_t(database->GetLists().objectNodes.size()); });
    return count;
}

// Takes the node straight from the list by index, unlike the light and camera getters, which go
// through the name. Object nodes that share a name thus each give their own record.
void YToolkit3ds::GetObjectMotionByIndex3ds(database3ds* database, uint32_t index, objectmotion3ds** motion)
{
    if (!motion) return Fail(eBadArgument3ds, "GetObjectMotionByIndex3ds needs a record pointer");
    if (!database) return;
    Guard3ds(*this, "GetObjectMotionByIndex3ds",
             [&]
             {
                 const auto& nodes = database->GetLists().objectNodes;
                 if (index >= nodes.size()) return;
                 objectmotion3ds read;
                 if (ReadObjectMotion3ds(*this, *nodes[index], read)) Deliver3ds(motion, std::move(read));
             });
}

void YToolkit3ds::InitObjectMotion3ds(objectmotion3ds** motion, uint32_t positionKeys, uint32_t rotationKeys,
                                      uint32_t scaleKeys, uint32_t morphKeys, uint32_t hideKeys)
{
    if (!motion) return Fail(eBadArgument3ds, "InitObjectMotion3ds needs a record pointer");
    Guard3ds(*this, "InitObjectMotion3ds",
             [&]
             {
                 // Has to come before the dereference below, as the caller's pointer need not
                 // refer to a record yet.
                 InitRecord3ds(motion);
                 objectmotion3ds& m = **motion;
                 InitTrack3ds(m.position, positionKeys);
                 InitTrack3ds(m.rotation, rotationKeys);
                 InitTrack3ds(m.scale, scaleKeys);
                 InitTrack3ds(m.morph, morphKeys);
                 // The hide track has no values, so InitTrack3ds does not fit it; its count and
                 // keys are set together here instead.
                 m.hide.keyCount = hideKeys;
                 m.hide.keys.assign(hideKeys, keyheader3ds());
             });
}

// Adds a new object node on each call; it does not look for an existing node of the same name to
// replace.
void YToolkit3ds::PutObjectMotion3ds(database3ds* database, const objectmotion3ds* motion)
{
    const char* operation = "PutObjectMotion3ds";
    if (!motion) return Fail(eBadArgument3ds, "PutObjectMotion3ds needs a record");
    if (!CheckRoot3ds(*this, database, operation, true, true, false)) return;
    const objectmotion3ds& m = *motion;
    // All five tracks are tested before the node is added, so a record with a short array is
    // refused with the keyframe section untouched.
    if (!CheckTrack3ds(*this, m.position, operation) || !CheckTrack3ds(*this, m.rotation, operation) ||
        !CheckTrack3ds(*this, m.scale, operation) || !CheckTrack3ds(*this, m.morph, operation) ||
        !CheckKeyTrack3ds(*this, m.hide, operation))
        return;
    Guard3ds(*this, operation,
             [&]
             {
                 chunk3ds* node = AddNode3ds(database, eObjectNode3ds, m.name, m.flags1, m.flags2, m.parent);
                 // An empty instance name is left out, and a node read back without the chunk
                 // keeps the record's initial one.
                 if (m.instance[0]) ChunkWriter3ds(*node->Append(eInstanceName3ds)).String(m.instance);
                 // The comparison runs through the terminator, so only the exact name matches and
                 // "$$$DUMMY2" does not. For other names the bounds in the record are not written
                 // and will not come back on reading.
                 if (strncmp(m.name, "$$$DUMMY", sizeof m.name) == 0)
                 {
                     ChunkWriter3ds box(*node->Append(eBoundBox3ds));
                     box.Point(m.boundMin);
                     box.Point(m.boundMax);
                 }
                 // Bit 0 of flags2 decides whether the smoothing value is stored. With flags2 of 3
                 // it is written; with 2 the value in the record is dropped.
                 if (m.flags2 & 1) ChunkWriter3ds(*node->Append(eMorphSmooth3ds)).F32(m.morphSmoothing);
                 // Written for every object node, whatever its value, unlike the optional chunks
                 // around it.
                 ChunkWriter3ds(*node->Append(ePivot3ds)).Point(m.pivot);
                 AddTrack3ds(node, ePositionTrack3ds, m.position);
                 AddTrack3ds(node, eRotationTrack3ds, m.rotation);
                 AddTrack3ds(node, eScaleTrack3ds, m.scale);
                 AddTrack3ds(node, eMorphTrack3ds, m.morph);
                 AddKeyTrack3ds(node, eHideTrack3ds, m.hide);
             });
}

void YToolkit3ds::ReleaseObjectMotion3ds(objectmotion3ds** motion)
{
    Release3ds(motion);
}

// ---- omni-light nodes

uint32_t YToolkit3ds::GetOmnilightNodeCount3ds(database3ds* database)
{
    uint32_t count = 0;
    if (database)
        Guard3ds(*this, "GetOmnilightNodeCount3ds", [&] { count = uint32_t(database->GetLists().omniNodes.size()); });
    return count;
}

// Follows the steps of GetTargetMotion3ds without a target: the index gives a name, the name gives
// the node, and the record is delivered only if everything was read.
void YToolkit3ds::GetOmnilightMotionByIndex3ds(database3ds* database, uint32_t index, omnimotion3ds** motion)
{
    if (!motion) return Fail(eBadArgument3ds, "GetOmnilightMotionByIndex3ds needs a record pointer");
    if (!database) return;
    Guard3ds(*this, "GetOmnilightMotionByIndex3ds",
             [&]
             {
                 const auto& lists = database->GetLists();
                 if (index >= lists.omniNodes.size()) return;
                 // The result is dereferenced without a test, which relies on omniByName holding
                 // every name found in omniNodes.
                 const chunk3ds* node = FindByName3ds(lists.omniByName, NodeName3ds(*lists.omniNodes[index]));
                 omnimotion3ds read;
                 bool tooLong = false;
                 if (!ReadNodeHeader3ds(*node, read.name, read.flags1, read.flags2, read.parent, tooLong))
                 {
                     HeaderFailed3ds(*this, *node, tooLong);
                     return;
                 }
                 // Chunks other than the two tracks are passed over with true, so they do not fail
                 // the light.
                 if (ReadNodeChunks3ds(*this, *node,
                                       [&](const chunk3ds& chunk, NodeFault3ds& fault)
                                       {
                                           if (chunk.id == ePositionTrack3ds)
                                               return ReadTrack3ds(chunk, read.position, fault);
                                           if (chunk.id == eColorTrack3ds)
                                               return ReadTrack3ds(chunk, read.color, fault);
                                           return true;
                                       }))
                     Deliver3ds(motion, std::move(read));
             });
}

void YToolkit3ds::InitOmnilightMotion3ds(omnimotion3ds** motion, uint32_t positionKeys, uint32_t colorKeys)
{
    if (!motion) return Fail(eBadArgument3ds, "InitOmnilightMotion3ds needs a record pointer");
    Guard3ds(*this, "InitOmnilightMotion3ds",
             [&]
             {
                 InitRecord3ds(motion);
                 InitTrack3ds((*motion)->position, positionKeys);
                 InitTrack3ds((*motion)->color, colorKeys);
             });
}

void YToolkit3ds::PutOmnilightMotion3ds(database3ds* database, const omnimotion3ds* motion)
{
    const char* operation = "PutOmnilightMotion3ds";
    if (!motion) return Fail(eBadArgument3ds, "PutOmnilightMotion3ds needs a record");
    if (!CheckRoot3ds(*this, database, operation, true, true, false)) return;
    const omnimotion3ds& m = *motion;
    // Both tracks are tested before AddNode3ds changes anything.
    if (!CheckTrack3ds(*this, m.position, operation) || !CheckTrack3ds(*this, m.color, operation)) return;
    Guard3ds(*this, operation,
             [&]
             {
                 chunk3ds* node = AddNode3ds(database, eOmniNode3ds, m.name, m.flags1, m.flags2, m.parent);
                 AddTrack3ds(node, ePositionTrack3ds, m.position);
                 AddTrack3ds(node, eColorTrack3ds, m.color);
             });
}

void YToolkit3ds::ReleaseOmnilightMotion3ds(omnimotion3ds** motion)
{
    Release3ds(motion);
}

// ---- spot-light nodes

uint32_t YToolkit3ds::GetSpotlightNodeCount3ds(database3ds* database)
{
    uint32_t count = 0;
    if (database)
        Guard3ds(*this, "GetSpotlightNodeCount3ds", [&] { count = uint32_t(database->GetLists().spotNodes.size()); });
    return count;
}

void YToolkit3ds::GetSpotlightMotionByIndex3ds(database3ds* database, uint32_t index, spotmotion3ds** motion)
{
    using Lists = database3ds::Lists;
    // The member pointers tell the shared code which node list and which two name maps to use. The
    // visitor supplies only the tracks particular to a spot light, since its position and its
    // target are read by ReadTargetMotion3ds.
    GetTargetMotion3ds(*this, database, index, motion, "GetSpotlightMotionByIndex3ds", &Lists::spotNodes,
                       &Lists::spotByName, &Lists::spotTargetByName,
                       [](spotmotion3ds& read, const chunk3ds& chunk, NodeFault3ds& fault)
                       {
                           switch (chunk.id)
                           {
                           case eColorTrack3ds: return ReadTrack3ds(chunk, read.color, fault);
                           case eHotspotTrack3ds: return ReadTrack3ds(chunk, read.hotspot, fault);
                           case eFalloffTrack3ds: return ReadTrack3ds(chunk, read.falloff, fault);
                           case eRollTrack3ds: return ReadTrack3ds(chunk, read.roll, fault);
                           default: return true;
                           }
                       });
}

// targetKeys sizes the track of the target, which is held in the same record as the light and
// becomes a node of its own in PutSpotlightMotion3ds.
void YToolkit3ds::InitSpotlightMotion3ds(spotmotion3ds** motion, uint32_t positionKeys, uint32_t colorKeys,
                                         uint32_t hotspotKeys, uint32_t falloffKeys, uint32_t rollKeys,
                                         uint32_t targetKeys)
{
    if (!motion) return Fail(eBadArgument3ds, "InitSpotlightMotion3ds needs a record pointer");
    Guard3ds(*this, "InitSpotlightMotion3ds",
             [&]
             {
                 InitRecord3ds(motion);
                 spotmotion3ds& m = **motion;
                 InitTrack3ds(m.position, positionKeys);
                 InitTrack3ds(m.color, colorKeys);
                 InitTrack3ds(m.hotspot, hotspotKeys);
                 InitTrack3ds(m.falloff, falloffKeys);
                 InitTrack3ds(m.roll, rollKeys);
                 InitTrack3ds(m.targetPosition, targetKeys);
             });
}

// Writes one record as two nodes, the target and the light, each with its own flags and parent.
void YToolkit3ds::PutSpotlightMotion3ds(database3ds* database, const spotmotion3ds* motion)
{
    const char* operation = "PutSpotlightMotion3ds";
    if (!motion) return Fail(eBadArgument3ds, "PutSpotlightMotion3ds needs a record");
    if (!CheckRoot3ds(*this, database, operation, true, true, false)) return;
    const spotmotion3ds& m = *motion;
    // The target's track is tested along with the light's own. Otherwise a bad light track could
    // come to notice after the target node was already in the section.
    if (!CheckTrack3ds(*this, m.position, operation) || !CheckTrack3ds(*this, m.color, operation) ||
        !CheckTrack3ds(*this, m.hotspot, operation) || !CheckTrack3ds(*this, m.falloff, operation) ||
        !CheckTrack3ds(*this, m.roll, operation) || !CheckTrack3ds(*this, m.targetPosition, operation))
        return;
    Guard3ds(*this, operation,
             [&]
             {
                 // The target node goes in before the light's own.
                 chunk3ds* target = AddNode3ds(database, eSpotTargetNode3ds, m.name, m.targetFlags1, m.targetFlags2,
                                               m.targetParent);
                 AddTrack3ds(target, ePositionTrack3ds, m.targetPosition);
                 // Both nodes are given m.name, and that shared name is the only link by which
                 // GetTargetMotion3ds finds the target again.
                 chunk3ds* node = AddNode3ds(database, eSpotNode3ds, m.name, m.flags1, m.flags2, m.parent);
                 AddTrack3ds(node, ePositionTrack3ds, m.position);
                 AddTrack3ds(node, eColorTrack3ds, m.color);
                 AddTrack3ds(node, eHotspotTrack3ds, m.hotspot);
                 AddTrack3ds(node, eFalloffTrack3ds, m.falloff);
                 AddTrack3ds(node, eRollTrack3ds, m.roll);
             });
}

void YToolkit3ds::ReleaseSpotlightMotion3ds(spotmotion3ds** motion)
{
    Release3ds(motion);
}

// ---- camera nodes

uint32_t YToolkit3ds::GetCameraNodeCount3ds(database3ds* database)
{
    uint32_t count = 0;
    if (database)
        Guard3ds(*this, "GetCameraNodeCount3ds", [&] { count = uint32_t(database->GetLists().cameraNodes.size()); });
    return count;
}

void YToolkit3ds::GetCameraMotionByIndex3ds(database3ds* database, uint32_t index, cameramotion3ds** motion)
{
    using Lists = database3ds::Lists;
    // Cameras use the same path as spot lights with their own list and maps; just the field of
    // view and roll tracks are left for the visitor.
    GetTargetMotion3ds(*this, database, index, motion, "GetCameraMotionByIndex3ds", &Lists::cameraNodes,
                       &Lists::cameraByName, &Lists::cameraTargetByName,
                       [](cameramotion3ds& read, const chunk3ds& chunk, NodeFault3ds& fault)
                       {
                           if (chunk.id == eFovTrack3ds) return ReadTrack3ds(chunk, read.fieldOfView, fault);
                           if (chunk.id == eRollTrack3ds) return ReadTrack3ds(chunk, read.roll, fault);
                           return true;
                       });
}

void YToolkit3ds::InitCameraMotion3ds(cameramotion3ds** motion, uint32_t positionKeys, uint32_t fieldOfViewKeys,
                                      uint32_t rollKeys, uint32_t targetKeys)
{
    if (!motion) return Fail(eBadArgument3ds, "InitCameraMotion3ds needs a record pointer");
    Guard3ds(*this, "InitCameraMotion3ds",
             [&]
             {
                 // Creates the record before its tracks are sized, as the next line dereferences
                 // the caller's pointer.
                 InitRecord3ds(motion);
                 cameramotion3ds& m = **motion;
                 InitTrack3ds(m.position, positionKeys);
                 InitTrack3ds(m.fieldOfView, fieldOfViewKeys);
                 InitTrack3ds(m.roll, rollKeys);
                 InitTrack3ds(m.targetPosition, targetKeys);
             });
}

void YToolkit3ds::PutCameraMotion3ds(database3ds* database, const cameramotion3ds* motion)
{
    const char* operation = "PutCameraMotion3ds";
    if (!motion) return Fail(eBadArgument3ds, "PutCameraMotion3ds needs a record");
    if (!CheckRoot3ds(*this, database, operation, true, true, false)) return;
    const cameramotion3ds& m = *motion;
    // Checked before either node is added, so a refused record does not leave a target without its
    // camera.
    if (!CheckTrack3ds(*this, m.position, operation) || !CheckTrack3ds(*this, m.fieldOfView, operation) ||
        !CheckTrack3ds(*this, m.roll, operation) || !CheckTrack3ds(*this, m.targetPosition, operation))
        return;
    Guard3ds(*this, operation,
             [&]
             {
                 chunk3ds* target =
                     AddNode3ds(database, eTargetNode3ds, m.name, m.targetFlags1, m.targetFlags2, m.targetParent);
                 AddTrack3ds(target, ePositionTrack3ds, m.targetPosition);
                 // Takes the same name as the target node above, which pairs the two on reading.
                 chunk3ds* node = AddNode3ds(database, eCameraNode3ds, m.name, m.flags1, m.flags2, m.parent);
                 AddTrack3ds(node, ePositionTrack3ds, m.position);
                 AddTrack3ds(node, eFovTrack3ds, m.fieldOfView);
                 AddTrack3ds(node, eRollTrack3ds, m.roll);
             });
}

void YToolkit3ds::ReleaseCameraMotion3ds(cameramotion3ds** motion)
{
    Release3ds(motion);
}

// ---- keyframe settings

void YToolkit3ds::InitKfSets3ds(kfsettings3ds** settings)
{
    if (!settings) return Fail(eBadArgument3ds, "InitKfSets3ds needs a record pointer");
    // The settings hold no tracks, so there is nothing to size after the record is initialised.
    Guard3ds(*this, "InitKfSets3ds", [&] { InitRecord3ds(settings); });
}

void YToolkit3ds::GetKfSets3ds(database3ds* database, kfsettings3ds** settings)
{
    if (!settings) return Fail(eBadArgument3ds, "GetKfSets3ds needs a record pointer");
    // Passing false asks for the section only if it is there. Without one the call returns quietly
    // and the caller's settings are not changed.
    const chunk3ds* keyframes = Keyframes3ds(database, false);
    if (!keyframes) return;
    Guard3ds(*this, "GetKfSets3ds",
             [&]
             {
                 // A setting whose chunk is absent keeps the initial value it has here.
                 kfsettings3ds read;
                 for (const auto& child : keyframes->children)
                 {
                     ChunkReader3ds in(*child);
                     switch (child->id)
                     {
                     case eKeyframeHeader3ds:
                     {
                         // The revision and the name are of no use to the settings, but the name
                         // varies in length, so both must be read to reach the animation length
                         // behind them.
                         in.I16();
                         // The extra character leaves room for the terminator after a name of full
                         // length.
                         std::vector<char> name(eHeaderNameLength3ds + 1);
                         in.String(name.data(), eHeaderNameLength3ds);
                         read.animationLength = in.I32();
                         break;
                     }
                     case eSegment3ds:
                         // The chunk's presence is what marks the segment as in use; no flag is
                         // stored. PutKfSets3ds keeps to this by writing the chunk only when
                         // segmentInUse is set.
                         read.segmentInUse = 1;
                         read.segmentBegin = in.I32();
                         read.segmentEnd = in.I32();
                         break;
                     case eCurrentFrame3ds: read.currentFrame = in.I32(); break;
                     default: break;
                     }
                     // Tested after each chunk, so the error names the one that failed and nothing
                     // is delivered. Chunks of other kinds, the nodes included, read nothing and
                     // pass.
                     if (!in.ok)
                     {
                         NodeFailed3ds(*this, *child, NodeFault3ds{in.tooLong, {}});
                         return;
                     }
                 }
                 Deliver3ds(settings, std::move(read));
             });
}

// Updates the settings in place: the header is rewritten, while the current frame and segment
// chunks are removed and added again. The nodes in the section are not touched.
void YToolkit3ds::PutKfSets3ds(database3ds* database, const kfsettings3ds* settings)
{
    if (!settings) return Fail(eBadArgument3ds, "PutKfSets3ds needs a record");
    if (!CheckRoot3ds(*this, database, "PutKfSets3ds", true, true, false)) return;
    Guard3ds(*this, "PutKfSets3ds",
             [&]
             {
                 chunk3ds* keyframes = Keyframes3ds(database, true);
                 chunk3ds* header = keyframes->Find(eKeyframeHeader3ds);
                 // The header keeps the revision and name it has.
                 int16_t revision = 5;
                 // Filled with zeros, so a section without a header gets an empty name along with
                 // revision 5.
                 std::vector<char> name(eHeaderNameLength3ds + 1, 0);
                 if (header)
                 {
                     ChunkReader3ds in(*header);
                     // The old revision and name must be taken out before the data is cleared
                     // below, as the header is then written anew from these copies.
                     const int16_t oldRevision = in.I16();
                     in.String(name.data(), eHeaderNameLength3ds);
                     // The revision is accepted only if the name was readable too. Otherwise 5
                     // stays and the name is emptied, since the failed read may have left part of
                     // one in the buffer.
                     if (in.ok)
                         revision = oldRevision;
                     else
                         name[0] = 0;
                     // The chunk is kept and only its data emptied, so that the new fields do not
                     // follow the old ones.
                     header->data.clear();
                 }
                 else
                     header = keyframes->Add(eKeyframeHeader3ds);
                 ChunkWriter3ds out(*header);
                 out.I16(revision);
                 out.String(name.data(), eHeaderNameLength3ds);
                 out.I32(settings->animationLength);
                 // Removing before adding keeps a repeated call from leaving a second chunk with
                 // an outdated frame.
                 keyframes->Remove(eCurrentFrame3ds);
                 ChunkWriter3ds(*keyframes->Add(eCurrentFrame3ds)).I32(settings->currentFrame);
                 // Done even when no segment is in use, because dropping the chunk is how an
                 // earlier segment is switched off.
                 keyframes->Remove(eSegment3ds);
                 if (settings->segmentInUse)
                 {
                     ChunkWriter3ds segment(*keyframes->Add(eSegment3ds));
                     segment.I32(settings->segmentBegin);
                     segment.I32(settings->segmentEnd);
                 }
                 // The section may have been created by this call, so the cached lists are emptied
                 // here as in AddNode3ds.
                 database->lists = database3ds::Lists();
             });
}

void YToolkit3ds::ReleaseKfSets3ds(kfsettings3ds** settings)
{
    Release3ds(settings);
}

} // namespace ryxsdk_600
