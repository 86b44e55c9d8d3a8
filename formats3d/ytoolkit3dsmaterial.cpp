// The 3DS chunk layer's material records: material entries with their colours, percentages, flags
// and sixteen maps.
#include "formats3d/ychunk3ds.h"

#include <cmath>

namespace ryxsdk_600
{

namespace
{
// Tiling and tint bits of a map's 0xA351 chunk.
enum EMapFlag3ds : uint16_t
{
    // These bit values are the stored form of the flags word: ReadMap3ds tests them and AddMap3ds
    // sets them, so a changed value alters both reading and writing. Bits without a name here are
    // ignored on reading and not written back.
    eMapDecal3ds = 0x0001,
    eMapMirror3ds = 0x0002,
    eMapNegative3ds = 0x0008,
    eMapNoTile3ds = 0x0010,
    eMapSummedArea3ds = 0x0020,
    eMapAlphaSource3ds = 0x0040,
    eMapTint3ds = 0x0080,
    eMapIgnoreAlpha3ds = 0x0100,
    eMapRGBTint3ds = 0x0200
};

int MapIndex3ds(uint16_t id, const uint16_t (&table)[eMaterialMapCount3ds])
{
    for (int k = 0; k < eMaterialMapCount3ds; ++k)
        if (table[k] == id) return k;
    return -1;
}

// Gate that ReadMaterial3ds applies to each child before decoding it. Passing only means the
// identifier is tolerated; one with no case in the reader's switch lands in its default branch and
// leaves the record unchanged unless a map table holds it.
bool Accepted3ds(uint16_t id)
{
    // The whole range is let through, both ends included, without a look at the content.
    if (id >= 0x8000 && id <= 0x80FF) return true;
    if (MapIndex3ds(id, kMapChunk3ds) >= 0 || MapIndex3ds(id, kMapProcedural3ds) >= 0) return true;
    switch (id)
    {
    case eMatName3ds:
    case eMatAmbient3ds:
    case eMatDiffuse3ds:
    case eMatSpecular3ds:
    case eMatShininess3ds:
    case eMatShinStrength3ds:
    // Accepted here but given no case in ReadMaterial3ds, so its value is dropped when a material
    // is read and written again.
    case eMatShinStrength2_3ds:
    case eMatTransparency3ds:
    case eMatFalloff3ds:
    case eMatReflectBlur3ds:
    case eMatSelfIllumFlag3ds:
    case eMatTwoSided3ds:
    case eMatDecal3ds:
    case eMatSelfIllum3ds:
    case eMatWire3ds:
    case eMatWireSize3ds:
    case eMatFaceMap3ds:
    case eMatFalloffIn3ds:
    case eMatSoften3ds:
    case eMatWireAbs3ds:
    case eMatShading3ds:
    case eMatUseFalloff3ds:
    case eMatUseBlur3ds:
    case eMatAutoReflection3ds: return true;
    default: return false;
    }
}

// Decodes a map chunk; false with the error set on short data.
bool ReadMap3ds(YToolkit3ds& kit, const chunk3ds& chunk, map3ds& map, int16_t* bumpPercent)
{
    // Stays null unless a percentage is cut short, and then points at the chunk to name in the
    // error.
    const chunk3ds* bad = nullptr;
    // The strength is taken from the map chunk as a whole before the loop, which is why the switch
    // below has no case for percentage children.
    ReadPercent3ds(chunk, map.strength, bad);
    if (bad)
    {
        ChunkFail3ds(kit, eReadFailed3ds, *bad, ": data cut short", "Material");
        return false;
    }
    for (const auto& child : chunk.children)
    {
        // Each child gets its own reader, so a read past the end is reported against the child
        // that caused it.
        ChunkReader3ds in(*child);
        switch (child->id)
        {
        case eMapFileName3ds: in.String(map.fileName); break;
        case eMapTiling3ds:
        {
            const uint16_t flags = in.U16();
            // The no-tile bit must be tested first because AddMap3ds sets both bits for eDecal3ds:
            // 0x0011 gives eDecal3ds, 0x0001 alone gives eDecalAndTile3ds, and neither bit gives
            // eTile3ds.
            map.tiling = flags & eMapNoTile3ds ? eDecal3ds : flags & eMapDecal3ds ? eDecalAndTile3ds : eTile3ds;
            map.ignoreAlpha = flags & eMapIgnoreAlpha3ds ? 1 : 0;
            map.filtering = flags & eMapSummedArea3ds ? 1 : 0;
            map.mirror = flags & eMapMirror3ds ? 1 : 0;
            map.negative = flags & eMapNegative3ds ? 1 : 0;
            // Folds three bits into a source number from 0 to 4. The tint bit wins over the RGB
            // bit, and the alpha bit adds one unless RGB is chosen: 0x0040 gives 1, 0x0080 gives
            // 2, 0x00C0 gives 3 and 0x0200 gives 4.
            if (flags & eMapTint3ds)
                map.tintSource = flags & eMapAlphaSource3ds ? 3 : 2;
            else if (flags & eMapRGBTint3ds)
                map.tintSource = 4;
            else
                map.tintSource = flags & eMapAlphaSource3ds ? 1 : 0;
            break;
        }
        case eMapBlur3ds: map.blur = in.F32(); break;
        case eMapUScale3ds: map.uScale = in.F32(); break;
        case eMapVScale3ds: map.vScale = in.F32(); break;
        case eMapUOffset3ds: map.uOffset = in.F32(); break;
        case eMapVOffset3ds: map.vOffset = in.F32(); break;
        case eMapRotation3ds: map.rotation = in.F32(); break;
        case eMapTint1_3ds: map.tint1 = in.Color24(255.0f); break;
        case eMapTint2_3ds: map.tint2 = in.Color24(255.0f); break;
        case eMapRedTint3ds: map.redTint = in.Color24(255.0f); break;
        case eMapGreenTint3ds: map.greenTint = in.Color24(255.0f); break;
        case eMapBlueTint3ds: map.blueTint = in.Color24(255.0f); break;
        case eMatBumpPercent3ds:
            // The pointer is null for every slot but the bump map, and there the chunk is passed
            // over unread.
            if (bumpPercent) *bumpPercent = in.I16();
            break;
        default: break;
        }
        // Checked after the switch, so a field may already hold the result of a failed read.
        // Callers must discard the map when this returns false.
        if (ReportBad3ds(kit, in, *child, "Material")) return false;
    }
    return true;
}

// Decodes a material entry; false with the error set on bad data, an identifier outside the
// accepted list (invalid chunk) or a colour without its 8-bit chunk (missing chunk).
bool ReadMaterial3ds(YToolkit3ds& kit, const chunk3ds& entry, material3ds& material)
{
    // Remembered until the loop ends, since the flag chunk may come before or after the falloff
    // size it modifies.
    bool falloffIn = false;
    for (const auto& child : entry.children)
    {
        // One identifier outside the list rejects the whole material, not just that child.
        if (!Accepted3ds(child->id))
        {
            ChunkFail3ds(kit, eInvalidChunk3ds, *child, " is not a material chunk", "Material");
            return false;
        }
        ChunkReader3ds in(*child);
        const chunk3ds* bad = nullptr;
        // For colours and percentages the switch only picks the destination; the shared code after
        // it does the decoding and error checks.
        fcolor3ds* color = nullptr;
        float* percent = nullptr;
        switch (child->id)
        {
        case eMatName3ds: in.String(material.name); break;
        case eMatAmbient3ds: color = &material.ambient; break;
        case eMatDiffuse3ds: color = &material.diffuse; break;
        case eMatSpecular3ds: color = &material.specular; break;
        case eMatShininess3ds: percent = &material.shininess; break;
        case eMatShinStrength3ds: percent = &material.shininessStrength; break;
        case eMatTransparency3ds: percent = &material.transparency; break;
        case eMatFalloff3ds: percent = &material.transparencyFalloff; break;
        case eMatReflectBlur3ds: percent = &material.reflectionBlur; break;
        case eMatSelfIllum3ds: percent = &material.selfIllumination; break;
        // For flag chunks such as this one, presence is the value, so no data is read.
        case eMatSelfIllumFlag3ds: material.selfIlluminated = 1; break;
        case eMatTwoSided3ds: material.twoSided = 1; break;
        case eMatDecal3ds: material.decal = 1; break;
        case eMatWire3ds:
            // Also resets the shading, so the later of the wire and shading chunks decides it.
            // PutMaterial3ds writes shading first, so a wireframe material reads back with shading
            // 0.
            material.wireframe = 1;
            material.shading = 0;
            break;
        case eMatWireSize3ds: material.wireSize = in.F32(); break;
        case eMatFaceMap3ds: material.faceMap = 1; break;
        case eMatFalloffIn3ds: falloffIn = true; break;
        case eMatSoften3ds: material.soften = 1; break;
        case eMatWireAbs3ds: material.wireAbsolute = 1; break;
        case eMatShading3ds: material.shading = in.I16(); break;
        case eMatUseFalloff3ds: material.useFalloff = 1; break;
        case eMatUseBlur3ds: material.useReflectionBlur = 1; break;
        case eMatAutoReflection3ds:
        {
            // Two bytes are skipped to reach the flags; PutMaterial3ds writes them as zeros.
            in.U8();
            in.U8();
            const uint16_t flags = in.U16();
            material.autoReflectionSize = in.U32();
            material.autoReflectionFrameStep = in.U32();
            material.useAutoReflection = 1;
            material.autoReflectionFirstFrame = flags & 1 ? 1 : 0;
            material.autoReflectionFlatMirror = flags & 2 ? 1 : 0;
            break;
        }
        default:
        {
            // Gives -1 for chunks that were accepted but are not maps, and those fall through this
            // branch untouched.
            const int map = MapIndex3ds(child->id, kMapChunk3ds);
            if (map >= 0 && !ReadMap3ds(kit, *child, material.maps[map],
                                        map == eBumpMap3ds ? &material.bumpPercent : nullptr))
                return false;
            // Procedural data sits beside the map chunk in the entry, not inside it. The shared
            // slot number joins the two, in whichever order they come, and the bytes are kept
            // undecoded.
            const int procedural = MapIndex3ds(child->id, kMapProcedural3ds);
            if (procedural >= 0)
            {
                material.maps[procedural].proceduralData = child->data;
                material.maps[procedural].proceduralSize = uint32_t(child->data.size());
            }
            break;
        }
        }
        if (color)
        {
            // The 8-bit colour is required even if the chunk holds a colour in another form, so
            // this test comes before the decoding.
            if (!child->Find(eColor24_3ds))
            {
                ChunkFail3ds(kit, eMissingChunk3ds, *child, " has no 8-bit colour", "Material");
                return false;
            }
            ReadColor3ds(*child, 255.0f, *color, bad);
        }
        if (percent) ReadPercent3ds(*child, *percent, bad);
        if (bad)
        {
            ChunkFail3ds(kit, eReadFailed3ds, *bad, ": data cut short", "Material");
            return false;
        }
        // Covers only what was read through this reader; colours and percentages report through
        // bad above.
        if (ReportBad3ds(kit, in, *child, "Material")) return false;
    }
    // The sign carries the direction: a size of 0.3 with the inward flag becomes -0.3, which
    // PutMaterial3ds splits back into size and flag.
    if (falloffIn) material.transparencyFalloff = -material.transparencyFalloff;
    return true;
}

// A percentage of a material, truncated.
void AddPercent3ds(chunk3ds* parent, uint16_t id, float fraction)
{
    // Stored as a whole percentage in a child chunk, so 0.25 becomes 25. No half is added here,
    // unlike for map strength.
    ChunkWriter3ds(*parent->Add(id)->Add(ePercentInt3ds)).I16(Int16Of3ds(fraction * 100.0f));
}

// Writes the same colour to both the plain and the gamma chunk. The plain one must be there, or
// ReadMaterial3ds rejects the entry.
void AddColor3ds(chunk3ds* parent, uint16_t id, const fcolor3ds& color)
{
    chunk3ds* chunk = parent->Add(id);
    ChunkWriter3ds(*chunk->Add(eColor24_3ds)).Color24(color);
    ChunkWriter3ds(*chunk->Add(eGammaColor24_3ds)).Color24(color);
}

// Writes one map slot in the layout ReadMap3ds decodes. The caller has already checked the file
// name and the procedural size.
void AddMap3ds(chunk3ds* entry, int index, const map3ds& map, int16_t bumpPercent)
{
    chunk3ds* chunk = entry->Add(kMapChunk3ds[index]);
    // Adding a half makes the conversion round: a strength of 0.996 gives 99.6, then 100.1, and is
    // stored as 100.
    ChunkWriter3ds(*chunk->Add(ePercentInt3ds)).I16(Int16Of3ds(map.strength * 100.0f + 0.5f));
    ChunkWriter3ds(*chunk->Add(eMapFileName3ds)).String(map.fileName);
    uint16_t flags = 0;
    // Takes both bits, since the decal bit alone reads back as eDecalAndTile3ds.
    if (map.tiling == eDecal3ds) flags |= eMapDecal3ds | eMapNoTile3ds;
    if (map.tiling == eDecalAndTile3ds) flags |= eMapDecal3ds;
    if (map.ignoreAlpha) flags |= eMapIgnoreAlpha3ds;
    if (map.filtering == 1) flags |= eMapSummedArea3ds;
    if (map.mirror) flags |= eMapMirror3ds;
    if (map.negative) flags |= eMapNegative3ds;
    // Indexed by tintSource and the inverse of the decoding in ReadMap3ds, so the two must change
    // together.
    static constexpr uint16_t kTint[5] = {0, eMapAlphaSource3ds, eMapTint3ds, eMapTint3ds | eMapAlphaSource3ds,
                                          eMapRGBTint3ds};
    // The range test keeps the index inside the table; any other source writes no tint bits and
    // reads back as 0.
    if (map.tintSource >= 0 && map.tintSource <= 4) flags |= kTint[map.tintSource];
    ChunkWriter3ds(*chunk->Add(eMapTiling3ds)).U16(flags);
    auto add = [&](uint16_t id, float value) { ChunkWriter3ds(*chunk->Add(id)).F32(value); };
    // From here on, values are left out when they equal 0, or 1 for scales. A reader then keeps
    // what a new map3ds holds, so these tests have to agree with its initial values.
    if (map.blur != 0) add(eMapBlur3ds, map.blur);
    // The scales are written as a pair: 2 by 1 stores both, although only one differs from 1.
    // Offsets work the same way.
    if (map.uScale != 1 || map.vScale != 1)
    {
        add(eMapUScale3ds, map.uScale);
        add(eMapVScale3ds, map.vScale);
    }
    if (map.uOffset != 0 || map.vOffset != 0)
    {
        add(eMapUOffset3ds, map.uOffset);
        add(eMapVOffset3ds, map.vOffset);
    }
    if (map.rotation != 0) add(eMapRotation3ds, map.rotation);
    // Tint colours are stored only for the sources that use them; colours set alongside another
    // source are not saved.
    if (map.tintSource == 2 || map.tintSource == 3)
    {
        ChunkWriter3ds(*chunk->Add(eMapTint1_3ds)).Color24(map.tint1);
        ChunkWriter3ds(*chunk->Add(eMapTint2_3ds)).Color24(map.tint2);
    }
    if (map.tintSource == 4)
    {
        ChunkWriter3ds(*chunk->Add(eMapRedTint3ds)).Color24(map.redTint);
        ChunkWriter3ds(*chunk->Add(eMapGreenTint3ds)).Color24(map.greenTint);
        ChunkWriter3ds(*chunk->Add(eMapBlueTint3ds)).Color24(map.blueTint);
    }
    if (index == eBumpMap3ds) ChunkWriter3ds(*chunk->Add(eMatBumpPercent3ds)).I16(bumpPercent);
    // Added to the entry, not to the map chunk, because ReadMaterial3ds looks for it there. A zero
    // in the table marks a slot with no procedural chunk.
    if (map.proceduralSize && kMapProcedural3ds[index])
        ChunkWriter3ds(*entry->Add(kMapProcedural3ds[index])).Bytes(map.proceduralData.data(), map.proceduralSize);
}

// Passes the name through the same String writer that stores it, so the lookup key has the form of
// the written name. The conversion back relies on the terminating zero being among the bytes.
std::string MaterialKey3ds(const material3ds& material)
{
    std::vector<uint8_t> data;
    ChunkWriter3ds(data).String(material.name);
    return reinterpret_cast<const char*>(data.data());
}
} // namespace

uint32_t YToolkit3ds::GetMaterialCount3ds(database3ds* database)
{
    // Remains 0 for a null database, or if the guarded call ends before the assignment.
    uint32_t count = 0;
    if (database)
        Guard3ds(*this, "GetMaterialCount3ds", [&] { count = uint32_t(database->GetLists().materials.size()); });
    return count;
}

void YToolkit3ds::GetMaterialByIndex3ds(database3ds* database, uint32_t index, material3ds** material)
{
    if (!material) return Fail(eBadArgument3ds, "GetMaterialByIndex3ds needs a record pointer");
    // A null database, like an index past the end below, returns without setting an error here and
    // without delivering a record.
    if (!database) return;
    Guard3ds(*this, "GetMaterialByIndex3ds",
             [&]
             {
                 const auto& materials = database->GetLists().materials;
                 if (index >= materials.size()) return;
                 // Decoded into a local record and delivered only on success, so the caller never
                 // receives a half-filled material.
                 material3ds read;
                 if (ReadMaterial3ds(*this, *materials[index], read)) Deliver3ds(material, std::move(read));
             });
}

void YToolkit3ds::InitMaterial3ds(material3ds** material)
{
    if (!material) return Fail(eBadArgument3ds, "InitMaterial3ds needs a record pointer");
    Guard3ds(*this, "InitMaterial3ds", [&] { InitRecord3ds(material); });
}

// Stores the record under its name, replacing an entry with the same key or adding a new one.
// Argument checks all come before the first edit, so a refused call leaves the existing material
// as it was.
void YToolkit3ds::PutMaterial3ds(database3ds* database, const material3ds* material)
{
    if (!material) return Fail(eBadArgument3ds, "PutMaterial3ds needs a record");
    if (!CheckRoot3ds(*this, database, "PutMaterial3ds", true, true, true)) return;
    // AddMap3ds writes proceduralSize bytes straight from the array, so a count larger than the
    // array would read past its end.
    for (const map3ds& map : material->maps)
        if (map.proceduralSize > map.proceduralData.size())
            return Fail(eBadArgument3ds, "PutMaterial3ds procedural data: the array is shorter than its count");
    Guard3ds(*this, "PutMaterial3ds",
             [&]
             {
                 // Must precede the search, which goes through materialsByName.
                 database->BuildNames();
                 const material3ds& m = *material;
                 const std::string key = MaterialKey3ds(m);
                 chunk3ds* entry;
                 const auto found = database->materialsByName.find(key);
                 if (found != database->materialsByName.end())
                 {
                     entry = found->second;
                     // The entry is emptied in place, so it keeps its position and the pointer in
                     // materialsByName stays valid. Old children go too, including those the
                     // reader does not decode.
                     entry->children.clear();
                 }
                 else
                 {
                     entry = MeshData3ds(database, true)->Add(eMaterialEntry3ds);
                     database->materialsByName.emplace(key, entry);
                 }
                 // Drops the lists held from before the edit, which the count and index queries
                 // reach through GetLists.
                 database->lists = database3ds::Lists();
                 ChunkWriter3ds(*entry->Add(eMatName3ds)).String(m.name);
                 AddColor3ds(entry, eMatAmbient3ds, m.ambient);
                 AddColor3ds(entry, eMatDiffuse3ds, m.diffuse);
                 AddColor3ds(entry, eMatSpecular3ds, m.specular);
                 AddPercent3ds(entry, eMatShininess3ds, m.shininess);
                 AddPercent3ds(entry, eMatShinStrength3ds, m.shininessStrength);
                 AddPercent3ds(entry, eMatTransparency3ds, m.transparency);
                 // An inward falloff is its size with a flag of its own, rounded.
                 if (m.transparencyFalloff < 0)
                 {
                     ChunkWriter3ds(*entry->Add(eMatFalloff3ds)->Add(ePercentInt3ds))
                         .I16(Int16Of3ds(std::fabs(m.transparencyFalloff) * 100.0f + 0.5f));
                     // An empty chunk whose presence alone tells ReadMaterial3ds to negate the
                     // size.
                     entry->Add(eMatFalloffIn3ds);
                 }
                 else
                     AddPercent3ds(entry, eMatFalloff3ds, m.transparencyFalloff);
                 AddPercent3ds(entry, eMatReflectBlur3ds, m.reflectionBlur);
                 ChunkWriter3ds(*entry->Add(eMatShading3ds)).I16(int16_t(m.shading));
                 AddPercent3ds(entry, eMatSelfIllum3ds, m.selfIllumination);
                 if (m.twoSided) entry->Add(eMatTwoSided3ds);
                 ChunkWriter3ds(*entry->Add(eMatWireSize3ds)).F32(m.wireSize);
                 // Each nonzero field adds an empty chunk; a zero field adds nothing, so absence
                 // stands for off.
                 const std::pair<uint8_t, uint16_t> flags[] = {
                     {m.selfIlluminated, eMatSelfIllumFlag3ds}, {m.decal, eMatDecal3ds},
                     {m.wireframe, eMatWire3ds},                {m.wireAbsolute, eMatWireAbs3ds},
                     {m.faceMap, eMatFaceMap3ds},               {m.soften, eMatSoften3ds},
                     {m.useFalloff, eMatUseFalloff3ds},         {m.useReflectionBlur, eMatUseBlur3ds}};
                 for (const auto& [on, id] : flags)
                     if (on) entry->Add(id);
                 // The file name decides whether a slot is written at all. With an empty name its
                 // strength, tints and procedural data are left out as well.
                 for (int k = 0; k < eMaterialMapCount3ds; ++k)
                     if (m.maps[k].fileName[0]) AddMap3ds(entry, k, m.maps[k], m.bumpPercent);
                 if (m.useAutoReflection)
                 {
                     // Field order and widths must match the reader's case for this chunk. In the
                     // flags, 1 is the first-frame bit and 2 the flat-mirror bit, so both together
                     // store 3.
                     ChunkWriter3ds out(*entry->Add(eMatAutoReflection3ds));
                     out.U8(0);
                     out.U8(0);
                     out.U16(uint16_t((m.autoReflectionFirstFrame ? 1 : 0) | (m.autoReflectionFlatMirror ? 2 : 0)));
                     out.U32(m.autoReflectionSize);
                     out.U32(m.autoReflectionFrameStep);
                 }
             });
}

void YToolkit3ds::ReleaseMaterial3ds(material3ds** material)
{
    Release3ds(material);
}

} // namespace ryxsdk_600
