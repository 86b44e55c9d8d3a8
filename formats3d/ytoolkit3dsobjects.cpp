// The 3DS chunk layer's records of the mesh-data section: settings, background, meshes, lights and
// cameras, handed out from the chunk tree and put into it.
#include "formats3d/ychunk3ds.h"

#include <algorithm>

namespace ryxsdk_600
{

namespace
{
// Ambient light components of 8 bits are divided by 256, all others by 255.
constexpr float kAmbientDivisor3ds = 256.0f;
// A full byte of 255 divided by 255 gives exactly 1.0, while the same byte divided by 256 gives
// 0.99609375, so the two divisors must not be swapped.
constexpr float kColorDivisor3ds = 255.0f;

chunk3ds* AddData3ds(chunk3ds* parent, uint16_t id)
{
    return parent->Add(id);
}

// Adds a new chunk each time and does not look for an old one of the same id, so callers first
// remove the old chunk or start from an emptied parent.
void AddFloat3ds(chunk3ds* parent, uint16_t id, float value)
{
    ChunkWriter3ds(*parent->Add(id)).F32(value);
}

// A colour as a float colour and the same gamma-corrected.
void AddFloatColors3ds(chunk3ds* parent, const fcolor3ds& color)
{
    // Both chunks get the same values, so a reader that prefers either kind ends up with the same
    // colour.
    ChunkWriter3ds(*parent->Add(eColorF3ds)).Color(color);
    ChunkWriter3ds(*parent->Add(eGammaColorF3ds)).Color(color);
}

// The named object of the name, emptied, or a new one at the end of the mesh-data section.
chunk3ds* PutNamedObject3ds(database3ds* database, const char* name, size_t longest)
{
    // Must come before the lookup in objectsByName, which decides between reusing an object and
    // adding one.
    database->BuildNames();
    chunk3ds* section = MeshData3ds(database, true);
    std::vector<uint8_t> data;
    ChunkWriter3ds(data).String(name, longest);
    // The key is built from the encoded bytes, not from the name argument, so the lookup compares
    // names in the form in which they are stored. It ends at the first zero byte and is a copy,
    // which lets data be moved away further down.
    const std::string key(reinterpret_cast<const char*>(data.data()));
    chunk3ds* object;
    const auto found = database->objectsByName.find(key);
    if (found != database->objectsByName.end())
    {
        object = found->second;
        // Clearing the children drops whatever the object was before. A light put under the name
        // of a mesh therefore replaces that mesh, and the object keeps its place in the section.
        object->children.clear();
    }
    else
    {
        object = section->Add(eNamedObject3ds);
        // Registers the new object at once, so that a second Put of the same name finds it and
        // does not add a duplicate.
        database->objectsByName.emplace(key, object);
    }
    object->data = std::move(data);
    // The lists sort objects by kind, and this object may be new or about to change kind. The
    // caller adds the chunk that gives the kind only after this returns, so the lists must not be
    // asked for in between.
    database->lists = database3ds::Lists();
    return object;
}

// Checks that a count and its array agree before a Put.
bool CheckArray3ds(YToolkit3ds& kit, size_t count, size_t size, const char* what)
{
    // An array longer than its count passes, and the surplus is simply not written: a count of 3
    // with 5 entries is fine, a count of 5 with 3 entries fails.
    if (count <= size) return true;
    kit.Fail(eBadArgument3ds, std::string(what) + ": the array is shorter than its count");
    return false;
}
} // namespace

// ---- mesh-data settings

void YToolkit3ds::InitMeshSet3ds(meshset3ds** record)
{
    if (!record) return Fail(eBadArgument3ds, "InitMeshSet3ds needs a record pointer");
    Guard3ds(*this, "InitMeshSet3ds", [&] { InitRecord3ds(record); });
}

// Reads the settings from the direct children of the mesh-data section. If a chunk occurs twice,
// the later one wins. Any bad chunk ends the call before the record is handed over, so the caller
// never sees half-read settings.
void YToolkit3ds::GetMeshSet3ds(database3ds* database, meshset3ds** record)
{
    if (!record) return Fail(eBadArgument3ds, "GetMeshSet3ds needs a record pointer");
    const chunk3ds* section = MeshData3ds(database, false);
    // A missing section, or a chunk of another kind, is not an error: the call returns with the
    // record untouched.
    if (!section || section->id != eMeshData3ds) return;
    Guard3ds(*this, "GetMeshSet3ds",
             [&]
             {
                 // Starts from the caller's own record if there is one, so a setting that has no
                 // chunk in the file keeps the value the caller had. Working on a copy also leaves
                 // that record unchanged when a read fails.
                 meshset3ds set = *record ? **record : meshset3ds();
                 for (const auto& child : section->children)
                 {
                     ChunkReader3ds in(*child);
                     const chunk3ds* bad = nullptr;
                     switch (child->id)
                     {
                     case eMasterScale3ds: set.masterScale = in.F32(); break;
                     case eLowShadowBias3ds: set.lowShadowBias = in.F32(); break;
                     case eShadowMapSize3ds: set.shadowMapSize = in.I16(); break;
                     case eShadowFilter3ds: set.shadowFilter = in.F32(); break;
                     case eRayTraceBias3ds: set.rayTraceBias = in.F32(); break;
                     case eConstructionPlane3ds: set.constructionPlane = in.Point(); break;
                     case eAmbientLight3ds:
                         // The colour sits in chunks below this one, so a failure is reported
                         // through bad, naming the chunk that was cut short, and not through the
                         // reader of the parent.
                         ReadColor3ds(*child, kAmbientDivisor3ds, set.ambientLight, bad);
                         break;
                     default: break;
                     }
                     if (bad) return ChunkFail3ds(*this, eReadFailed3ds, *bad, ": data cut short");
                     if (ReportBad3ds(*this, in, *child)) return;
                 }
                 Deliver3ds(record, std::move(set));
             });
}

// Replaces all the settings handled here at once. There is no way to leave one out, so to change a
// single value, get the record first, edit it and put it back.
void YToolkit3ds::PutMeshSet3ds(database3ds* database, const meshset3ds* record)
{
    if (!record) return Fail(eBadArgument3ds, "PutMeshSet3ds needs a record");
    if (!CheckRoot3ds(*this, database, "PutMeshSet3ds", true, true, false)) return;
    Guard3ds(*this, "PutMeshSet3ds",
             [&]
             {
                 chunk3ds* section = MeshData3ds(database, true);
                 // The old chunks go first, because adding alone would leave two of each id.
                 // Objects and background chunks in the same section are not in this list and stay
                 // as they are.
                 for (uint16_t id : {eMasterScale3ds, eLowShadowBias3ds, eShadowMapSize3ds, eShadowFilter3ds,
                                     eRayTraceBias3ds, eConstructionPlane3ds, eAmbientLight3ds})
                     section->Remove(id);
                 AddFloat3ds(section, eMasterScale3ds, record->masterScale);
                 AddFloat3ds(section, eLowShadowBias3ds, record->lowShadowBias);
                 ChunkWriter3ds(*AddData3ds(section, eShadowMapSize3ds)).I16(record->shadowMapSize);
                 AddFloat3ds(section, eShadowFilter3ds, record->shadowFilter);
                 AddFloat3ds(section, eRayTraceBias3ds, record->rayTraceBias);
                 ChunkWriter3ds(*AddData3ds(section, eConstructionPlane3ds)).Point(record->constructionPlane);
                 // The ambient colour is written as floats, so the byte divisor used when reading
                 // 8-bit ambient colours plays no part here.
                 AddFloatColors3ds(section->Add(eAmbientLight3ds), record->ambientLight);
                 database->lists = database3ds::Lists();
             });
}

void YToolkit3ds::ReleaseMeshSet3ds(meshset3ds** record)
{
    Release3ds(record);
}

// ---- background

void YToolkit3ds::InitBackground3ds(background3ds** record)
{
    if (!record) return Fail(eBadArgument3ds, "InitBackground3ds needs a record pointer");
    Guard3ds(*this, "InitBackground3ds", [&] { InitRecord3ds(record); });
}

// Reads the background chunks among the children of the mesh-data section and hands the record
// over only when each of them has decoded.
void YToolkit3ds::GetBackground3ds(database3ds* database, background3ds** record)
{
    if (!record) return Fail(eBadArgument3ds, "GetBackground3ds needs a record pointer");
    const chunk3ds* section = MeshData3ds(database, false);
    if (!section || section->id != eMeshData3ds) return;
    Guard3ds(*this, "GetBackground3ds",
             [&]
             {
                 // Unlike the mesh settings, this starts from default values and not from the
                 // caller's record, so whatever the caller had in it is not carried over.
                 background3ds background;
                 for (const auto& child : section->children)
                 {
                     ChunkReader3ds in(*child);
                     const chunk3ds* bad = nullptr;
                     switch (child->id)
                     {
                     case eBitmapBackground3ds: in.String(background.bitmap); break;
                     case eSolidBackground3ds:
                         ReadColor3ds(*child, kColorDivisor3ds, background.solid, bad);
                         break;
                     case eGradientBackground3ds:
                     {
                         // The midpoint is the gradient chunk's own data; the colours are its
                         // children and are read separately below.
                         background.gradientMidpoint = in.F32();
                         // The first, second and third colour of each kind: top, middle, bottom.
                         fcolor3ds* slots[3] = {&background.gradientTop, &background.gradientMiddle,
                                                &background.gradientBottom};
                         // Plain and gamma colours are counted apart, so it does not matter how
                         // the two kinds are interleaved. For the order plain, gamma, plain,
                         // gamma, plain, gamma both counters end at 3 and each array holds top,
                         // middle, bottom.
                         int plain = 0, gamma = 0;
                         fcolor3ds plainColors[3], gammaColors[3];
                         for (const auto& color : child->children)
                         {
                             const bool isGamma = color->id == eGammaColorF3ds || color->id == eGammaColor24_3ds;
                             // Children that are not colours are passed over without using up a
                             // position.
                             if (!isGamma && color->id != eColorF3ds && color->id != eColor24_3ds) continue;
                             int& n = isGamma ? gamma : plain;
                             // Keeps the index inside the arrays of three: a fourth colour of the
                             // same kind is ignored.
                             if (n == 3) continue;
                             ChunkReader3ds c(*color);
                             (isGamma ? gammaColors : plainColors)[n++] =
                                 color->id == eColorF3ds || color->id == eGammaColorF3ds ? c.Color()
                                                                                         : c.Color24(kColorDivisor3ds);
                             // Only the first bad colour is remembered; the loop goes on, and the
                             // error is raised after the switch.
                             if (!c.ok && !bad) bad = color.get();
                         }
                         // Gamma wins position by position. With three plain colours and one gamma
                         // colour, the top comes from the gamma one and the middle and bottom from
                         // the plain ones. A position with neither keeps its default.
                         for (int k = 0; k < 3; ++k)
                             if (k < gamma)
                                 *slots[k] = gammaColors[k];
                             else if (k < plain)
                                 *slots[k] = plainColors[k];
                         break;
                     }
                     // These three chunks are bare markers. If a file holds more than one, the
                     // last in file order decides.
                     case eUseSolid3ds: background.inUse = eBackgroundSolid3ds; break;
                     case eUseGradient3ds: background.inUse = eBackgroundGradient3ds; break;
                     case eUseBitmap3ds: background.inUse = eBackgroundBitmap3ds; break;
                     default: break;
                     }
                     // Checked before the parent's reader, since bad names the exact colour chunk
                     // at fault. Returning here skips the hand-over, so the caller's record stays
                     // as it was.
                     if (bad) return ChunkFail3ds(*this, eReadFailed3ds, *bad, ": data cut short");
                     if (ReportBad3ds(*this, in, *child)) return;
                 }
                 Deliver3ds(record, std::move(background));
             });
}

// Writes the whole background anew: the solid colour and the gradient are stored whichever one is
// in use, and the choice itself is a separate marker chunk.
void YToolkit3ds::PutBackground3ds(database3ds* database, const background3ds* record)
{
    if (!record) return Fail(eBadArgument3ds, "PutBackground3ds needs a record");
    if (!CheckRoot3ds(*this, database, "PutBackground3ds", true, true, false)) return;
    Guard3ds(*this, "PutBackground3ds",
             [&]
             {
                 chunk3ds* section = MeshData3ds(database, true);
                 // The use markers are removed along with the data, otherwise an old marker could
                 // stay next to the new one and compete with it on reading.
                 for (uint16_t id : {eBitmapBackground3ds, eSolidBackground3ds, eGradientBackground3ds, eUseBitmap3ds,
                                     eUseSolid3ds, eUseGradient3ds})
                     section->Remove(id);
                 // An empty name writes no chunk. As the old one has just been removed, putting an
                 // empty name clears the bitmap.
                 if (record->bitmap[0]) ChunkWriter3ds(*section->Add(eBitmapBackground3ds)).String(record->bitmap);
                 AddFloatColors3ds(section->Add(eSolidBackground3ds), record->solid);
                 chunk3ds* gradient = section->Add(eGradientBackground3ds);
                 ChunkWriter3ds(*gradient).F32(record->gradientMidpoint);
                 // The order carries the meaning, because GetBackground3ds assigns colours to top,
                 // middle and bottom by position alone. Each pass adds one plain and one gamma
                 // colour, six children in total.
                 for (const fcolor3ds* color : {&record->gradientTop, &record->gradientMiddle, &record->gradientBottom})
                     AddFloatColors3ds(gradient, *color);
                 // Any other value of inUse writes no marker, so the file then names no background
                 // as being in use.
                 switch (record->inUse)
                 {
                 case eBackgroundSolid3ds: section->Add(eUseSolid3ds); break;
                 case eBackgroundGradient3ds: section->Add(eUseGradient3ds); break;
                 case eBackgroundBitmap3ds: section->Add(eUseBitmap3ds); break;
                 default: break;
                 }
                 database->lists = database3ds::Lists();
             });
}

void YToolkit3ds::ReleaseBackground3ds(background3ds** record)
{
    Release3ds(record);
}

// ---- meshes

uint32_t YToolkit3ds::GetMeshCount3ds(database3ds* database)
{
    // Stays 0 for a null database and when fetching the lists fails, so a result of 0 does not by
    // itself prove that there are no meshes.
    uint32_t count = 0;
    if (database) Guard3ds(*this, "GetMeshCount3ds", [&] { count = uint32_t(database->GetLists().meshes.size()); });
    return count;
}

namespace
{
// Decodes a named object holding a mesh; false with the error set on bad data.
bool ReadMesh3ds(YToolkit3ds& kit, const chunk3ds& object, mesh3ds& mesh)
{
    // The name is the named object's own data; the flags are its direct children, and the geometry
    // lies one level deeper in the triangle mesh chunk.
    ChunkReader3ds name(object);
    name.String(mesh.name);
    if (ReportBad3ds(kit, name, object)) return false;
    for (const auto& child : object.children)
    {
        // For these chunks presence alone means the flag is on; their data is not looked at.
        switch (child->id)
        {
        case eHidden3ds: mesh.hidden = 1; break;
        case eNotInLofter3ds: mesh.notInLofter = 1; break;
        case eNoCastShadow3ds: mesh.castsNoShadow = 1; break;
        case eMatte3ds: mesh.matte = 1; break;
        case eFastDisplay3ds: mesh.fastDisplay = 1; break;
        case eProceduralFlag3ds: mesh.procedural = 1; break;
        case eFrozen3ds: mesh.frozen = 1; break;
        case eNoRecvShadow3ds: mesh.receivesNoShadow = 1; break;
        default: break;
        }
    }
    // The object must hold a triangle mesh chunk, since the result is used without a null test.
    // GetMeshByIndex3ds keeps to this by passing only objects from the mesh list.
    const chunk3ds* tri = object.Find(eTriMesh3ds);
    for (const auto& child : tri->children)
    {
        ChunkReader3ds in(*child);
        // Every count is checked against the bytes left before anything is allocated.
        std::string countFault;
        // Reads a 16-bit count and tests it against the bytes left, where size is the bytes per
        // entry. A count of 1000 vertices at 12 bytes needs 12000 bytes; if only 600 are left, the
        // reader is marked bad, the fault text is kept for later and the result is 0, so the
        // resize that follows allocates nothing.
        auto count = [&](size_t size) -> uint16_t
        {
            const uint16_t n = in.U16();
            // If the count itself could not be read, no fault text is made, and the general check
            // at the end of the loop reports the chunk.
            if (in.ok && !in.Has(size_t(n) * size))
            {
                countFault = CountFault3ds(n, size, in.Remain());
                in.ok = false;
            }
            return in.ok ? n : 0;
        };
        switch (child->id)
        {
        case eVertexList3ds:
            // 12 bytes are the three floats of a point.
            mesh.vertexCount = count(12);
            mesh.vertices.resize(mesh.vertexCount);
            for (point3ds& p : mesh.vertices)
                p = in.Point();
            break;
        case eVertexFlags3ds:
            mesh.vertexFlagCount = count(2);
            mesh.vertexFlags.resize(mesh.vertexFlagCount);
            for (int16_t& f : mesh.vertexFlags)
                f = in.I16();
            break;
        case eTextureVerts3ds:
            // 8 bytes are the two floats u and v.
            mesh.textureVertexCount = count(8);
            mesh.textureVertices.resize(mesh.textureVertexCount);
            for (textvert3ds& t : mesh.textureVertices)
            {
                t.u = in.F32();
                t.v = in.F32();
            }
            break;
        case eLocalAxes3ds:
            // The matrix has a fixed length and no count, so data that is too short shows up only
            // in the reader's state, which is checked at the end of the loop.
            for (float& f : mesh.localMatrix)
                f = in.F32();
            break;
        case eMeshColor3ds: mesh.meshColor = in.U8(); break;
        case eMapInfo3ds:
        {
            // The fields follow each other without any tags, so this order must stay the same as
            // the one PutMesh3ds writes.
            mapinfo3ds& info = mesh.mapInfo;
            info.mappingType = in.U16();
            info.tileU = in.F32();
            info.tileV = in.F32();
            info.iconPosition = in.Point();
            info.iconScale = in.F32();
            for (float& f : info.iconMatrix)
                f = in.F32();
            info.planarWidth = in.F32();
            info.planarHeight = in.F32();
            info.cylinderHeight = in.F32();
            mesh.hasMapInfo = 1;
            break;
        }
        case eFaceList3ds:
        {
            // 8 bytes are four 16-bit words: three vertex indices and the flags. The indices are
            // not compared with vertexCount, so users of the record must do so before indexing
            // with them.
            mesh.faceCount = count(8);
            mesh.faces.resize(mesh.faceCount);
            for (face3ds& f : mesh.faces)
            {
                f.a = in.U16();
                f.b = in.U16();
                f.c = in.U16();
                f.flags = in.U16();
            }
            // Groups, smoothing and box map are children of the face list. They are read after the
            // faces because smoothing is sized by faceCount.
            for (const auto& sub : child->children)
            {
                ChunkReader3ds s(*sub);
                if (sub->id == eFaceGroup3ds)
                {
                    facegroup3ds group;
                    s.String(group.material);
                    group.faceCount = s.U16();
                    // Each face index takes 2 bytes, so a group of 3 faces needs 6 bytes after its
                    // count. If they are not there, the group is not kept, and the check after
                    // this chain reports the chunk.
                    if (!s.Has(size_t(group.faceCount) * 2)) s.ok = false;
                    if (s.ok)
                    {
                        group.faces.resize(group.faceCount);
                        for (uint16_t& f : group.faces)
                            f = s.U16();
                        mesh.faceGroups.push_back(std::move(group));
                    }
                }
                else if (sub->id == eSmoothing3ds)
                {
                    // One word per face and no count: never more words than faces are kept.
                    const size_t words = std::min(sub->data.size() / 4, size_t(mesh.faceCount));
                    // Filled with zeros first, so faces without a word of their own get 0. With 10
                    // faces and 20 bytes, 5 words are read and the last 5 entries stay 0; with 60
                    // bytes only the first 10 words are used.
                    mesh.smoothing.assign(mesh.faceCount, 0);
                    for (size_t k = 0; k < words; ++k)
                        mesh.smoothing[k] = s.U32();
                }
                else if (sub->id == eBoxMap3ds)
                {
                    for (auto& boxName : mesh.boxMap)
                        s.String(boxName);
                    mesh.hasBoxMap = 1;
                }
                if (ReportBad3ds(kit, s, *sub)) return false;
            }
            break;
        }
        case eProceduralName3ds: in.String(mesh.proceduralName); break;
        case eProceduralData3ds:
            // Copied as raw bytes without a reader, so any length is accepted, including none.
            mesh.proceduralData = child->data;
            mesh.proceduralSize = uint32_t(child->data.size());
            break;
        default: break;
        }
        // Comes before the general check because count also marks the reader bad, and the general
        // check would report the chunk without the figures gathered in countFault.
        if (!countFault.empty())
        {
            ChunkFail3ds(kit, eReadFailed3ds, *child, countFault);
            return false;
        }
        if (ReportBad3ds(kit, in, *child)) return false;
    }
    // faceGroupCount has 16 bits. Without this limit 65536 groups would be stored as a count of 0,
    // while 65535 still fits.
    if (mesh.faceGroups.size() > UINT16_MAX)
    {
        ChunkFail3ds(kit, eReadFailed3ds, *tri, ": too many face groups in mesh " + std::string(mesh.name));
        return false;
    }
    mesh.faceGroupCount = uint16_t(mesh.faceGroups.size());
    return true;
}
} // namespace

// Decodes one mesh from the tree on each call and hands out a record of its own.
void YToolkit3ds::GetMeshByIndex3ds(database3ds* database, uint32_t index, mesh3ds** mesh)
{
    if (!mesh) return Fail(eBadArgument3ds, "GetMeshByIndex3ds needs a record pointer");
    if (!database) return;
    Guard3ds(*this, "GetMeshByIndex3ds",
             [&]
             {
                 const auto& meshes = database->GetLists().meshes;
                 // An index past the end returns without an error and leaves the record pointer as
                 // it was, so callers should compare against GetMeshCount3ds first.
                 if (index >= meshes.size()) return;
                 mesh3ds read;
                 // Decoding goes into a local record, so a mesh that fails halfway never reaches
                 // the caller.
                 if (ReadMesh3ds(*this, *meshes[index], read)) Deliver3ds(mesh, std::move(read));
             });
}

// Prepares a record with arrays of the given sizes. For 8 vertices and 12 faces with texture
// vertices asked for, it ends up with 8 vertices, 8 texture vertices and 12 faces.
void YToolkit3ds::InitMeshObj3ds(mesh3ds** mesh, uint16_t vertexCount, uint16_t faceCount, uint32_t fields)
{
    if (!mesh) return Fail(eBadArgument3ds, "InitMeshObj3ds needs a record pointer");
    Guard3ds(*this, "InitMeshObj3ds",
             [&]
             {
                 InitRecord3ds(mesh);
                 mesh3ds& m = **mesh;
                 // The counts must be set before InitMeshObjField3ds runs, since it takes the
                 // array sizes from the record.
                 m.vertexCount = vertexCount;
                 m.faceCount = faceCount;
                 if (fields & eMeshTextureVertices3ds) m.textureVertexCount = vertexCount;
                 if (fields & eMeshVertexFlags3ds) m.vertexFlagCount = vertexCount;
                 // Vertices and faces are always made. Face groups and procedural data are masked
                 // out because this call has no counts for them: set those counts in the record
                 // and call InitMeshObjField3ds directly.
                 InitMeshObjField3ds(&m, eMeshVertices3ds | eMeshFaces3ds |
                                             (fields & (eMeshTextureVertices3ds | eMeshVertexFlags3ds | eMeshSmoothing3ds)));
             });
}

// Fits the chosen arrays to the counts already in the record. To grow or shrink a mesh, change the
// count first and then name the arrays here; arrays that are not named keep their size and may
// then disagree with their count.
void YToolkit3ds::InitMeshObjField3ds(mesh3ds* mesh, uint32_t fields)
{
    if (!mesh) return Fail(eBadArgument3ds, "InitMeshObjField3ds needs a record");
    Guard3ds(*this, "InitMeshObjField3ds",
             [&]
             {
                 // resize keeps the entries there are and adds zeros (and (0, 1, 2) faces); a count of 0 frees.
                 auto fit = [](auto& array, size_t count)
                 {
                     array.resize(count);
                     if (count == 0) array.shrink_to_fit();
                 };
                 if (fields & eMeshVertices3ds) fit(mesh->vertices, mesh->vertexCount);
                 if (fields & eMeshTextureVertices3ds) fit(mesh->textureVertices, mesh->textureVertexCount);
                 if (fields & eMeshFaces3ds) fit(mesh->faces, mesh->faceCount);
                 // New groups still need their face indices, which InitMatArrayIndex3ds sizes one
                 // group at a time.
                 if (fields & eMeshFaceGroups3ds) fit(mesh->faceGroups, mesh->faceGroupCount);
                 // Smoothing has no count of its own and follows faceCount, so when faceCount
                 // changes on a mesh with smoothing, both arrays should be named.
                 if (fields & eMeshSmoothing3ds) fit(mesh->smoothing, mesh->faceCount);
                 if (fields & eMeshProcedural3ds) fit(mesh->proceduralData, mesh->proceduralSize);
                 if (fields & eMeshVertexFlags3ds) fit(mesh->vertexFlags, mesh->vertexFlagCount);
             });
}

void YToolkit3ds::InitMatArrayIndex3ds(mesh3ds* mesh, uint16_t group, uint16_t faceCount)
{
    // Both the count and the real array size are tested, because faceGroupCount may have been set
    // before the array was fitted. With a count of 2 and an array still empty, group 0 is refused.
    if (!mesh || group >= mesh->faceGroupCount || group >= mesh->faceGroups.size())
        return Fail(eBadArgument3ds, "InitMatArrayIndex3ds: no such face group");
    Guard3ds(*this, "InitMatArrayIndex3ds",
             [&]
             {
                 facegroup3ds& g = mesh->faceGroups[group];
                 g.faceCount = faceCount;
                 // Every index starts again at 0; unlike the resize in InitMeshObjField3ds,
                 // nothing of the earlier list is kept.
                 g.faces.assign(faceCount, 0);
             });
}

// Writes a mesh as a named object and replaces any object of the same name, whatever its kind.
void YToolkit3ds::PutMesh3ds(database3ds* database, const mesh3ds* mesh)
{
    if (!mesh) return Fail(eBadArgument3ds, "PutMesh3ds needs a record");
    if (!CheckRoot3ds(*this, database, "PutMesh3ds", true, true, false)) return;
    const mesh3ds& m = *mesh;
    // All sizes are checked before the tree is touched, because PutNamedObject3ds empties an
    // existing object and a later refusal would lose the old one. An empty smoothing array counts
    // as none and passes; one that is present must cover every face.
    if (!CheckArray3ds(*this, m.vertexCount, m.vertices.size(), "PutMesh3ds vertices") ||
        !CheckArray3ds(*this, m.vertexFlagCount, m.vertexFlags.size(), "PutMesh3ds vertex flags") ||
        !CheckArray3ds(*this, m.textureVertexCount, m.textureVertices.size(), "PutMesh3ds texture vertices") ||
        !CheckArray3ds(*this, m.faceCount, m.faces.size(), "PutMesh3ds faces") ||
        !CheckArray3ds(*this, m.smoothing.empty() ? 0 : m.faceCount, m.smoothing.size(), "PutMesh3ds smoothing") ||
        !CheckArray3ds(*this, m.faceGroupCount, m.faceGroups.size(), "PutMesh3ds face groups") ||
        !CheckArray3ds(*this, m.proceduralSize, m.proceduralData.size(), "PutMesh3ds procedural data"))
        return;
    // Runs after the check of the group array itself, which guarantees that g is a valid index.
    for (uint16_t g = 0; g < m.faceGroupCount; ++g)
        if (!CheckArray3ds(*this, m.faceGroups[g].faceCount, m.faceGroups[g].faces.size(), "PutMesh3ds face group"))
            return;
    Guard3ds(*this, "PutMesh3ds",
             [&]
             {
                 chunk3ds* object = PutNamedObject3ds(database, m.name, eObjectNameLength3ds);
                 chunk3ds* tri = object->Add(eTriMesh3ds);
                 // Empty arrays get no chunk at all, and a later read then leaves the count at its
                 // default.
                 if (m.vertexCount)
                 {
                     ChunkWriter3ds out(*tri->Add(eVertexList3ds));
                     out.U16(m.vertexCount);
                     // A 16-bit index is enough even for 65535 vertices: k stops when it reaches
                     // 65535, before it could wrap to 0.
                     for (uint16_t k = 0; k < m.vertexCount; ++k)
                         out.Point(m.vertices[k]);
                 }
                 if (m.textureVertexCount)
                 {
                     ChunkWriter3ds out(*tri->Add(eTextureVerts3ds));
                     out.U16(m.textureVertexCount);
                     for (uint16_t k = 0; k < m.textureVertexCount; ++k)
                     {
                         out.F32(m.textureVertices[k].u);
                         out.F32(m.textureVertices[k].v);
                     }
                 }
                 if (m.hasMapInfo)
                 {
                     ChunkWriter3ds out(*tri->Add(eMapInfo3ds));
                     const mapinfo3ds& info = m.mapInfo;
                     out.U16(info.mappingType);
                     out.F32(info.tileU);
                     out.F32(info.tileV);
                     out.Point(info.iconPosition);
                     out.F32(info.iconScale);
                     for (float f : info.iconMatrix)
                         out.F32(f);
                     out.F32(info.planarWidth);
                     out.F32(info.planarHeight);
                     out.F32(info.cylinderHeight);
                 }
                 if (m.vertexFlagCount)
                 {
                     ChunkWriter3ds out(*tri->Add(eVertexFlags3ds));
                     out.U16(m.vertexFlagCount);
                     for (uint16_t k = 0; k < m.vertexFlagCount; ++k)
                         out.I16(m.vertexFlags[k]);
                 }
                 {
                     // The axes and the colour are written for every mesh, even one without
                     // vertices or faces.
                     ChunkWriter3ds out(*tri->Add(eLocalAxes3ds));
                     for (float f : m.localMatrix)
                         out.F32(f);
                 }
                 ChunkWriter3ds(*tri->Add(eMeshColor3ds)).U8(m.meshColor);
                 // Groups, smoothing and box map hang below the face list, so a mesh without faces
                 // loses them when it is put.
                 if (m.faceCount)
                 {
                     chunk3ds* faces = tri->Add(eFaceList3ds);
                     ChunkWriter3ds out(*faces);
                     out.U16(m.faceCount);
                     for (uint16_t k = 0; k < m.faceCount; ++k)
                     {
                         out.U16(m.faces[k].a);
                         out.U16(m.faces[k].b);
                         out.U16(m.faces[k].c);
                         out.U16(m.faces[k].flags);
                     }
                     for (uint16_t g = 0; g < m.faceGroupCount; ++g)
                     {
                         const facegroup3ds& group = m.faceGroups[g];
                         ChunkWriter3ds w(*faces->Add(eFaceGroup3ds));
                         w.String(group.material);
                         w.U16(group.faceCount);
                         for (uint16_t k = 0; k < group.faceCount; ++k)
                             w.U16(group.faces[k]);
                     }
                     // No count is stored: ReadMesh3ds works out the number of words from the
                     // length of the data, so exactly one word per face is written.
                     if (!m.smoothing.empty())
                     {
                         ChunkWriter3ds w(*faces->Add(eSmoothing3ds));
                         for (uint16_t k = 0; k < m.faceCount; ++k)
                             w.U32(m.smoothing[k]);
                     }
                     if (m.hasBoxMap)
                     {
                         ChunkWriter3ds w(*faces->Add(eBoxMap3ds));
                         for (const auto& boxName : m.boxMap)
                             w.String(boxName);
                     }
                 }
                 if (m.procedural)
                 {
                     ChunkWriter3ds(*tri->Add(eProceduralName3ds)).String(m.proceduralName);
                     ChunkWriter3ds(*tri->Add(eProceduralData3ds)).Bytes(m.proceduralData.data(), m.proceduralSize);
                 }
                 // The procedural flag chunk also needs data that is not empty; the name and data
                 // chunks above depend on m.procedural alone.
                 const std::pair<uint8_t, uint16_t> flags[] = {
                     {m.hidden, eHidden3ds},         {m.notInLofter, eNotInLofter3ds},
                     {m.castsNoShadow, eNoCastShadow3ds}, {m.matte, eMatte3ds},
                     {m.fastDisplay, eFastDisplay3ds},   {uint8_t(m.procedural && m.proceduralSize), eProceduralFlag3ds},
                     {m.frozen, eFrozen3ds},         {m.receivesNoShadow, eNoRecvShadow3ds}};
                 // The flags go below the named object and not below the triangle mesh chunk,
                 // which is where ReadMesh3ds looks for them.
                 for (const auto& [on, id] : flags)
                     if (on) object->Add(id);
             });
}

void YToolkit3ds::RelMeshObj3ds(mesh3ds** mesh)
{
    Release3ds(mesh);
}

// ---- lights

namespace
{
// Decodes omni and spot lights alike: light.spot is filled only if a spotlight chunk is found
// below the light chunk. The object must hold a light chunk, since the result of Find is used
// without a null test.
bool ReadLight3ds(YToolkit3ds& kit, const chunk3ds& object, light3ds& light)
{
    ChunkReader3ds name(object);
    name.String(light.name);
    if (ReportBad3ds(kit, name, object)) return false;
    const chunk3ds* chunk = object.Find(eLight3ds);
    ChunkReader3ds position(*chunk);
    light.position = position.Point();
    for (const auto& child : chunk->children)
    {
        ChunkReader3ds in(*child);
        switch (child->id)
        {
        // The colour is whichever of the two comes last.
        case eColorF3ds: light.color = in.Color(); break;
        case eColor24_3ds: light.color = in.Color24(kColorDivisor3ds); break;
        case eLightOff3ds: light.off = 1; break;
        case eAttenuation3ds: light.attenuated = 1; break;
        case eExclude3ds:
        {
            // Each exclusion is a chunk of its own, so the list grows by one name per chunk, in
            // file order.
            name3ds excluded;
            in.String(excluded.name);
            if (in.ok) light.excluded.push_back(excluded);
            break;
        }
        case eInnerRange3ds: light.innerRange = in.F32(); break;
        case eOuterRange3ds: light.outerRange = in.F32(); break;
        case eMultiplier3ds: light.multiplier = in.F32(); break;
        case eSpotlight3ds:
        {
            // The cone is built on the side and moved into the light only after its children have
            // been read. A second spotlight chunk would replace the first as a whole, not merge
            // with it.
            auto spot = std::make_unique<spotlight3ds>();
            spot->target = in.Point();
            spot->hotspot = in.F32();
            spot->falloff = in.F32();
            for (const auto& sub : child->children)
            {
                ChunkReader3ds s(*sub);
                switch (sub->id)
                {
                case eSpotRoll3ds: spot->roll = s.F32(); break;
                case eSpotAspect3ds: spot->aspect = s.F32(); break;
                case eSpotRayBias3ds: spot->rayTraceBias = s.F32(); break;
                case eRayShadows3ds: spot->rayTracedShadows = 1; break;
                case eCastShadows3ds: spot->castsShadows = 1; break;
                case eLocalShadow3ds: spot->localShadows = 1; break;
                // Either of the two local shadow chunks turns the flag on, but only this one
                // carries bias, filter and map size. With the plain chunk alone, those three keep
                // their defaults.
                case eLocalShadow2_3ds:
                    spot->localShadows = 1;
                    spot->shadowBias = s.F32();
                    spot->shadowFilter = s.F32();
                    spot->shadowMapSize = s.I16();
                    break;
                case eSeeCone3ds: spot->showCone = 1; break;
                case eRectangular3ds: spot->rectangular = 1; break;
                case eOvershoot3ds: spot->overshoot = 1; break;
                case eProjector3ds:
                    spot->projector = 1;
                    s.String(spot->projectorName);
                    break;
                default: break;
                }
                if (ReportBad3ds(kit, s, *sub)) return false;
            }
            light.spot = std::move(spot);
            break;
        }
        default: break;
        }
        if (ReportBad3ds(kit, in, *child)) return false;
    }
    return true;
}

// Shared by the omni and spot getters; spot picks the list that index counts in, so the same index
// means different lights in the two. As with meshes, an index past the end returns silently.
void GetLight3ds(YToolkit3ds& kit, database3ds* database, uint32_t index, light3ds** light, bool spot,
                 const char* operation)
{
    if (!light) return kit.Fail(eBadArgument3ds, std::string(operation) + " needs a record pointer");
    if (!database) return;
    Guard3ds(kit, operation,
             [&]
             {
                 const auto& lights = spot ? database->GetLists().spots : database->GetLists().omnis;
                 if (index >= lights.size()) return;
                 light3ds read;
                 if (ReadLight3ds(kit, *lights[index], read)) Deliver3ds(light, std::move(read));
             });
}

// Shared by both light setters. The common part is written first, and the cone is added only for a
// spot.
void PutLight3ds(YToolkit3ds& kit, database3ds* database, const light3ds* light, bool spot, const char* operation)
{
    // The test for a missing cone comes before anything is written, so a refused spot leaves an
    // existing object of that name intact.
    if (!light || (spot && !light->spot))
        return kit.Fail(eBadArgument3ds, std::string(operation) + (light ? " needs a spot light" : " needs a record"));
    if (!CheckRoot3ds(kit, database, operation, true, true, false)) return;
    Guard3ds(kit, operation,
             [&]
             {
                 chunk3ds* object = PutNamedObject3ds(database, light->name, eObjectNameLength3ds);
                 chunk3ds* chunk = object->Add(eLight3ds);
                 ChunkWriter3ds(*chunk).Point(light->position);
                 ChunkWriter3ds(*chunk->Add(eColorF3ds)).Color(light->color);
                 AddFloat3ds(chunk, eOuterRange3ds, light->outerRange);
                 AddFloat3ds(chunk, eInnerRange3ds, light->innerRange);
                 AddFloat3ds(chunk, eMultiplier3ds, light->multiplier);
                 if (light->off) chunk->Add(eLightOff3ds);
                 if (light->attenuated) chunk->Add(eAttenuation3ds);
                 for (const name3ds& excluded : light->excluded)
                     ChunkWriter3ds(*chunk->Add(eExclude3ds)).String(excluded.name);
                 // An omni light ends here, even if the record has a cone: a spotlight record
                 // given to PutOmnilight3ds is stored without its cone.
                 if (!spot) return;
                 const spotlight3ds& s = *light->spot;
                 chunk3ds* cone = chunk->Add(eSpotlight3ds);
                 ChunkWriter3ds out(*cone);
                 out.Point(s.target);
                 out.F32(s.hotspot);
                 out.F32(s.falloff);
                 AddFloat3ds(cone, eSpotRoll3ds, s.roll);
                 // An aspect of exactly 1.0 is left out, so its absence in the file has to be
                 // taken as 1.0.
                 if (s.aspect != 1.0f) AddFloat3ds(cone, eSpotAspect3ds, s.aspect);
                 if (s.castsShadows) cone->Add(eCastShadows3ds);
                 if (s.rayTracedShadows) cone->Add(eRayShadows3ds);
                 AddFloat3ds(cone, eSpotRayBias3ds, s.rayTraceBias);
                 // The plain flag and the chunk with the values are written as a pair. With local
                 // shadows off neither is written, and bias, filter and map size are not stored.
                 if (s.localShadows)
                 {
                     cone->Add(eLocalShadow3ds);
                     ChunkWriter3ds local(*cone->Add(eLocalShadow2_3ds));
                     local.F32(s.shadowBias);
                     local.F32(s.shadowFilter);
                     local.I16(s.shadowMapSize);
                 }
                 if (s.rectangular) cone->Add(eRectangular3ds);
                 if (s.showCone) cone->Add(eSeeCone3ds);
                 if (s.overshoot) cone->Add(eOvershoot3ds);
                 // The projector name is stored only while its flag is on, since reading the chunk
                 // back turns the flag on.
                 if (s.projector) ChunkWriter3ds(*cone->Add(eProjector3ds)).String(s.projectorName);
             });
}
} // namespace

uint32_t YToolkit3ds::GetOmnilightCount3ds(database3ds* database)
{
    uint32_t count = 0;
    if (database) Guard3ds(*this, "GetOmnilightCount3ds", [&] { count = uint32_t(database->GetLists().omnis.size()); });
    return count;
}

void YToolkit3ds::GetOmnilightByIndex3ds(database3ds* database, uint32_t index, light3ds** light)
{
    GetLight3ds(*this, database, index, light, false, "GetOmnilightByIndex3ds");
}

uint32_t YToolkit3ds::GetSpotlightCount3ds(database3ds* database)
{
    uint32_t count = 0;
    if (database) Guard3ds(*this, "GetSpotlightCount3ds", [&] { count = uint32_t(database->GetLists().spots.size()); });
    return count;
}

void YToolkit3ds::GetSpotlightByIndex3ds(database3ds* database, uint32_t index, light3ds** light)
{
    GetLight3ds(*this, database, index, light, true, "GetSpotlightByIndex3ds");
}

void YToolkit3ds::InitLight3ds(light3ds** light)
{
    if (!light) return Fail(eBadArgument3ds, "InitLight3ds needs a record pointer");
    Guard3ds(*this, "InitLight3ds", [&] { InitRecord3ds(light); });
}

void YToolkit3ds::InitSpotlight3ds(light3ds** light)
{
    if (!light) return Fail(eBadArgument3ds, "InitSpotlight3ds needs a record pointer");
    Guard3ds(*this, "InitSpotlight3ds",
             [&]
             {
                 // The record must be set up first, because the cone is attached to the light that
                 // the pointer refers to afterwards. PutSpotlight3ds refuses a light without this
                 // cone.
                 InitRecord3ds(light);
                 (*light)->spot = std::make_unique<spotlight3ds>();
             });
}

void YToolkit3ds::PutOmnilight3ds(database3ds* database, const light3ds* light)
{
    PutLight3ds(*this, database, light, false, "PutOmnilight3ds");
}

void YToolkit3ds::PutSpotlight3ds(database3ds* database, const light3ds* light)
{
    PutLight3ds(*this, database, light, true, "PutSpotlight3ds");
}

void YToolkit3ds::ReleaseLight3ds(light3ds** light)
{
    Release3ds(light);
}

// ---- cameras

uint32_t YToolkit3ds::GetCameraCount3ds(database3ds* database)
{
    uint32_t count = 0;
    if (database) Guard3ds(*this, "GetCameraCount3ds", [&] { count = uint32_t(database->GetLists().cameras.size()); });
    return count;
}

// Reads position, target, roll and lens from the camera chunk's own data, and the cone flag and
// ranges from its children. An index past the end leaves the caller's pointer alone and raises no
// error.
void YToolkit3ds::GetCameraByIndex3ds(database3ds* database, uint32_t index, camera3ds** camera)
{
    if (!camera) return Fail(eBadArgument3ds, "GetCameraByIndex3ds needs a record pointer");
    if (!database) return;
    Guard3ds(*this, "GetCameraByIndex3ds",
             [&]
             {
                 const auto& cameras = database->GetLists().cameras;
                 if (index >= cameras.size()) return;
                 const chunk3ds& object = *cameras[index];
                 camera3ds read;
                 ChunkReader3ds name(object);
                 name.String(read.name);
                 if (ReportBad3ds(*this, name, object)) return;
                 const chunk3ds* chunk = object.Find(eCamera3ds);
                 ChunkReader3ds in(*chunk);
                 read.position = in.Point();
                 read.target = in.Point();
                 read.roll = in.F32();
                 // The file stores 2400 divided by the field of view, so a stored 50 gives 48.
                 // PutCamera3ds applies the same division the other way round, and the two must be
                 // changed together.
                 read.fieldOfView = 2400.0f / in.F32();
                 for (const auto& child : chunk->children)
                 {
                     ChunkReader3ds c(*child);
                     if (child->id == eCameraSeeCone3ds) read.showCone = 1;
                     // Without this chunk the near and far ranges keep the defaults of the record.
                     if (child->id == eCameraRanges3ds)
                     {
                         read.nearRange = c.F32();
                         read.farRange = c.F32();
                     }
                     if (ReportBad3ds(*this, c, *child)) return;
                 }
                 Deliver3ds(camera, std::move(read));
             });
}

void YToolkit3ds::InitCamera3ds(camera3ds** camera)
{
    if (!camera) return Fail(eBadArgument3ds, "InitCamera3ds needs a record pointer");
    Guard3ds(*this, "InitCamera3ds", [&] { InitRecord3ds(camera); });
}

void YToolkit3ds::PutCamera3ds(database3ds* database, const camera3ds* camera)
{
    if (!camera) return Fail(eBadArgument3ds, "PutCamera3ds needs a record");
    if (!CheckRoot3ds(*this, database, "PutCamera3ds", true, false, false)) return;
    Guard3ds(*this, "PutCamera3ds",
             [&]
             {
                 // As for meshes and lights, an object of the same name is emptied and reused,
                 // whatever kind it was.
                 chunk3ds* object = PutNamedObject3ds(database, camera->name, eObjectNameLength3ds);
                 chunk3ds* chunk = object->Add(eCamera3ds);
                 ChunkWriter3ds out(*chunk);
                 out.Point(camera->position);
                 out.Point(camera->target);
                 out.F32(camera->roll);
                 // The reverse of the reading side: a field of view of 48 is stored as 50. The
                 // field of view must not be zero, since it is the divisor.
                 out.F32(2400.0f / camera->fieldOfView);
                 if (camera->showCone) chunk->Add(eCameraSeeCone3ds);
                 // Written for every camera, even when both ranges are zero, whereas the cone
                 // chunk appears only when its flag is set.
                 ChunkWriter3ds ranges(*chunk->Add(eCameraRanges3ds));
                 ranges.F32(camera->nearRange);
                 ranges.F32(camera->farRange);
             });
}

void YToolkit3ds::ReleaseCamera3ds(camera3ds** camera)
{
    Release3ds(camera);
}

} // namespace ryxsdk_600
