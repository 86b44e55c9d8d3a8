// Meshes and NURBS surfaces of the export: the shape found under a host transform (undeformed, with
// a skin or cluster deformer's input when bind poses are exported), points, normals, polygons, shading
// groups, texture mapping and UV sets, the NURBS grid with its U and V exchanged, and the split of
// meshes along their hard edges at the end of the export.
#include "plugin/ryxsornexport.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <unordered_map>

#include "foundation/ryxlogfile.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "plugin/ryxsorndialog.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "plugin/ryxsornwalk.h"
#include "plugin/sornutility.h"
#include "sornapi/hfndeformer.h"
#include "sornapi/hfnnurbssurface.h"
#include "sornapi/hfnshader.h"
#include "sornapi/hglobal.h"
#include "sornapi/hpxcommand.h"

using namespace ryxsdk_600;

namespace
{
const char* const kMeshWarning = "RYX Export Warning";
constexpr int kMaxSamePositionLines = 39;

bool MeshShowUI()
{
    return RyxSornUserParams::Instance()->GetBoolParam(RyxSornUserParams::kExportShowUI);
}

void MeshLog(RyxLogFile* log, const std::string& line)
{
    if (log) *log += line.c_str();
}

void MeshDialog(const std::string& message)
{
    RyxSornConfirmDialog dialog;
    dialog.Title(kMeshWarning);
    dialog.Message(message.c_str());
    dialog.Button(0, "Ok");
    dialog.Pop();
}

// While alive, a blend shape found upstream of the path's shape has its envelope at 0; the restore
// command, once set, runs first when it goes.
class MeshHostRestore
{
public:
    // left: where a value whose putting back found no memory goes, for the export to put back as
    // it ends (two of them).
    MeshHostRestore(const HDagPath& path, RyxSornHostValue* left) : m_left(left)
    {
        const HObject start = RyxSornUtility::ShapeOf(path);
        HObject blend;
        if (!RyxSornUtility::GetDependencyOfThisType(&start, HFn::kBlendShape, &blend, HItDependencyGraph::kUpstream,
                                                     HFn::kInvalid))
            return;
        HStatus status;
        const HFnBlendShapeDeformer deformer(blend, &status);
        if (!status) return;
        m_envelope.plug = deformer.findPlug("envelope", &status);
        if (!status || m_envelope.plug.isNull()) return;
        m_envelope.value = deformer.envelope();
        m_envelope.changed = bool(m_envelope.plug.setValue(0.0));
    }
    // Put back through the plugs found before the change, on every way out.
    ~MeshHostRestore()
    {
        RyxSornHostValue* left = m_left;
        for (RyxSornHostValue* value : {&m_restore, &m_envelope})
        {
            if (!value->changed) continue;
            try
            {
                value->plug.setValue(value->value);
            }
            catch (const std::bad_alloc&)
            {
                *left++ = std::move(*value);
            }
        }
    }
    MeshHostRestore(const MeshHostRestore&) = delete;
    MeshHostRestore& operator=(const MeshHostRestore&) = delete;
    RyxSornHostValue& Restore() { return m_restore; }

private:
    RyxSornHostValue* m_left;
    RyxSornHostValue m_envelope;
    RyxSornHostValue m_restore;
};

YRyxVector4 Vector4(const HPoint& p)
{
    return YRyxVector4(p.x, p.y, p.z, p.w);
}

YRyxVector4 Normal4(const HVector& v)
{
    return YRyxVector4(v.x, v.y, v.z, 1.0);
}

// What the import makes of the UV sets written (each set and the layer it went to, in set order): a
// set whose layer a later one took is lost, and a set comes back at the place of its layer among
// the layers holding UVs, named "uvSet" and that place. The lines for those that do not come back at
// their own place.
std::vector<std::string> MovedUVSetLines(const std::string& mesh, const HStringArray& sets,
                                         const std::vector<std::pair<unsigned, int>>& written)
{
    std::map<int, unsigned> owner;
    for (const auto& [set, layer] : written)
        owner[layer] = set;
    std::vector<std::string> lines;
    std::vector<unsigned> placed;
    const auto of = [&](unsigned set) { return "UV set \"" + sets[set].str() + "\" of \"" + mesh + "\""; };
    for (const auto& [set, layer] : written)
    {
        if (owner[layer] != set)
        {
            lines.push_back(of(set) + " is lost: set \"" + sets[owner[layer]].str() + "\" takes its layer.");
            continue;
        }
        if (std::find(placed.begin(), placed.end(), set) != placed.end()) continue;
        placed.push_back(set);
        const int place = int(std::distance(owner.begin(), owner.find(layer))) + 1;
        if (place != int(placed.size()))
            lines.push_back(of(set) + " comes back as the mesh's set " + std::to_string(place) + ", \"uvSet" +
                            std::to_string(place) + "\": the sets its textures use come first.");
    }
    return lines;
}

} // namespace

// --- shape finding ---

bool RyxSornExport::GetExportShape(RyxLogFile* log, const HDagPath& path, const HFnDagNode&, HStatus& status,
                                   HFn::Type kind, unsigned& childIndex, HObject& shape, HObject& undeformedShape,
                                   HObject& inputGeometry, RyxSornHostValue& restore, int* wrapShown)
{
    status = HStatus::kSuccess;
    shape = HObject();
    inputGeometry = HObject();
    childIndex = 0;
    // the shape of the kind, not the first child: a host keeps a transform's children in any order
    if (path.apiType() == HFn::kTransform && path.childCount() >= 1)
        shape = RyxSornUtility::ShapeOf(path, kind, &childIndex);
    else
    {
        HDagPath parent = path;
        if (parent.pop(1) && parent.apiType() == HFn::kTransform && parent.childCount() >= 2) shape = path.node();
    }
    undeformedShape = shape;
    // a deformer's input stands for the shape whether or not bind poses go: the deformer goes either
    // way, and binds those points
    if (shape.isNull()) return false;

    bool visible = true;
    bool visibilityRead = false;
    HPlug visibility;
    if (RyxSornUtility::FindPlug(&path, visibility, "visibility") && !visibility.isNull())
        visibilityRead = bool(visibility.getValue(visible));
    const HObject start = shape;

    HObject found;
    if (RyxSornUtility::GetDependencyOfThisType(&start, HFn::kWrap, &found, HItDependencyGraph::kUpstream,
                                                HFn::kInvalid))
    {
        HDagPath shapePath;
        HDagPath::getAPathTo(shape, shapePath);
        const std::string message = std::string("A Wrap deformer has been detected on the following object: ") +
                                    RyxSornUtility::MakeReadablePath(&shapePath).ToChars();
        MeshLog(log, std::string(kMeshWarning) + ": " + message);
        MeshLog(log, "");
        NotCarried("Shape \"" + std::string(shapePath.fullPathName().asChar()) +
                       "\": its wrap deformer; the shape comes back as it stands, without the wrap.",
                   found);
        if (MeshShowUI() && wrapShown && *wrapShown == 0)
        {
            *wrapShown = 1;
            MeshDialog(message + "\\n\\nThe object will be exported without the deforming influences.\\n\\n" +
                       "NOTE: This dialog will not popup anymore for subsequent identical errors\\n" +
                       "(the other messages can be found in the log file)");
        }
        return true;
    }

    HObject deformer;
    bool any = false;
    for (HFn::Type kind : {HFn::kSkinCluster, HFn::kJointCluster, HFn::kCluster})
        if (RyxSornUtility::GetDependencyOfThisType(&start, kind, &found, HItDependencyGraph::kUpstream,
                                                    HFn::kInvalid))
        {
            deformer = found;
            any = true;
        }
    if (!any)
    {
        // Without a skin the shape goes out as the operator leaves it: smoothed, the operator gone.
        HObject smoother;
        if (RyxSornUtility::GetDependencyOfThisType(&shape, HFn::kSmoothFacet, &smoother,
                                                    HItDependencyGraph::kUpstream, HFn::kInvalid))
            NotCarried("Smooth-facet operator \"" + std::string(HFnDependencyNode(smoother).name().asChar()) +
                           "\": the shape comes back smoothed, as it stands, without the operator.",
                       smoother);
        return true;
    }
    HStatus filterStatus;
    const HFnGeometryFilter filter(deformer, &filterStatus);
    if (!filterStatus) return true;

    HObject smoother;
    if (RyxSornUtility::GetDependencyOfThisType(&deformer, HFn::kSmoothFacet, &smoother,
                                                HItDependencyGraph::kDownstream, HFn::kInvalid) ||
        RyxSornUtility::GetDependencyOfThisType(&deformer, HFn::kSmoothFacet, &smoother,
                                                HItDependencyGraph::kUpstream, HFn::kInvalid))
    {
        const char* lines[3] = {"The plugin has detected a polygonSmoothFacet operator and a skinCluster.",
                                "This combination of operators is not supported by the plugin. The 'divisions' ",
                                "attribute is reset to 0 while exporting."};
        MeshLog(log, std::string(kMeshWarning) + ": " + lines[0]);
        MeshLog(log, lines[1]);
        MeshLog(log, lines[2]);
        MeshLog(log, "");
        if (MeshShowUI())
            MeshDialog(std::string(lines[0]) + "\\n" + lines[1] + "\\n" + lines[2] + "\\n\\n");
        NotCarried("Smooth-facet operator \"" + std::string(HFnDependencyNode(smoother).name().asChar()) +
                       "\" after a skin: the shape comes back unsmoothed, without the operator.",
                   smoother);
        HStatus found;
        restore.plug = HFnDependencyNode(smoother).findPlug("divisions", &found);
        if (found && !restore.plug.isNull() && restore.plug.getValue(restore.value))
            restore.changed = bool(restore.plug.setValue(0.0));
    }

    HStatus plugStatus;
    const HPlug input = filter.findPlug("input", &plugStatus);
    if (plugStatus && !input.isNull())
    {
        HObjectArray inputs;
        HObjectArray outputs;
        filter.getInputGeometry(inputs);
        filter.getOutputGeometry(outputs);
        for (unsigned i = 0; i < outputs.length(); ++i)
        {
            if (!(outputs[i] == shape)) continue;
            if (i < inputs.length()) undeformedShape = inputs[i];
            HDagPath shapePath;
            HPlug shapeVisibility;
            if (visibilityRead && HDagPath::getAPathTo(shape, shapePath) &&
                RyxSornUtility::FindPlug(&shapePath, shapeVisibility, "visibility") && !shapeVisibility.isNull())
                shapeVisibility.setValue(visible);
            // the element's geometry child, whatever its position among the outputs
            HObject geometry;
            if (input.elementByLogicalIndex(i).child(0).getValue(geometry)) inputGeometry = geometry;
            break;
        }
    }
    return true;
}

// --- meshes ---

RyxSornNode* RyxSornExport::BuildMeshGeometry(const HDagPath& path, const HFnDagNode& dagNode)
{
    MeshHostRestore hostState(path, m_hostValuesLeft);
    HStatus status;
    HObject shape, undeformed, input;
    unsigned shapeIndex = 0;
    if (!GetExportShape(m_log, path, dagNode, status, HFn::kMesh, shapeIndex, shape, undeformed, input,
                        hostState.Restore(), &m_wrapWarningShown) ||
        !status)
        return UnreadShape(path, "mesh");
    HFnMesh mesh(shape, &status);
    if (!status) return UnreadShape(path, "mesh");
    RyxSornNode* node = MakeNode(path, dagNode);
    if (!node) return nullptr;
    node->SetShapeIndex(int(shapeIndex));
    node->SetVisibility(GetNodeVisibility(mesh));
    AddToPathTable(path, node);
    WriteNodeMesh(mesh, node, undeformed, input);
    return node;
}

RyxSornNode* RyxSornExport::UnreadShape(const HDagPath& path, const char* what)
{
    const std::string line = "Node \"" + std::string(path.fullPathName().asChar()) + "\": its " + what +
                             " shape cannot be read; the node comes back as an empty transform, without it.";
    HPxCommand::displayError(HString(("RYXExport: " + line).c_str()));
    NotCarried(line, path.node());
    return BuildNullGeometry(path, HFnDagNode(path));
}

void RyxSornExport::WriteNodeMesh(const HFnMesh& finalMesh, RyxSornNode* node, const HObject& undeformedShape,
                                  const HObject& inputGeometry)
{
    YRyxMesh* mesh = m_manager.CreateYRyxMesh();
    if (!mesh || !node) return;
    const HFnMesh undeformed(undeformedShape);
    const int vertexCount = undeformed.numVertices();
    const int polygonCount = undeformed.numPolygons();
    if (vertexCount != finalMesh.numVertices() || polygonCount != finalMesh.numPolygons())
    {
        const std::string first = "Mismatched number of vertices between the original and the final mesh of the node:  ";
        const std::string second = "This problem is most likely caused by unsupported operators in the construction hystory.";
        const std::string name = node->GetName();
        Report(kMeshWarning, {first + name, second, ""}, first + name + "\\n\\n" + second);
        node->mVertexCountMismatch = true;
        m_manager.DestroyYRyxNodeAttribute(mesh);
        return;
    }
    node->SetNodeAttribute(mesh);
    node->SetShadingMode(YRyxNode::eShadingTextured);
    mesh->InitControlPoints(vertexCount);
    YRequireGrowth(mesh->GetControlPointsCount() == std::max(vertexCount, 0));

    HVectorArray normals;
    undeformed.getNormals(normals, HSpace::kObject);
    HDagPath finalPath;
    finalMesh.getPath(finalPath);
    finalPath.extendToShape();
    const unsigned instance = finalPath.isInstanced() ? finalPath.instanceNumber() : 0;

    // points and vertex normals; a vertex whose normals differ (a hard edge) makes them by polygon
    // vertex, so that hard edges come back whether or not the mesh is split along them at the end
    // (the normal count says nothing: faces may share normals)
    HStatus sourceStatus;
    HFnMesh inputMesh;
    if (!inputGeometry.isNull()) inputMesh = HFnMesh(inputGeometry, &sourceStatus);
    const bool fromInput = !inputGeometry.isNull() && sourceStatus;
    const HFnMesh& source = fromInput ? inputMesh : undeformed;
    YRyxVector4* points = mesh->GetControlPoints();
    std::vector<YRyxVector4> vertexNormals(size_t(std::max(vertexCount, 0)));
    bool hardVertex = false;
    int normalTotal = 0;
    {
        // the normals of the points written: the undeformed mesh's, not those the deformers make
        HItMeshVertex it(fromInput ? inputGeometry : undeformedShape);
        HVectorArray around;
        for (int j = 0; !it.isDone() && j < vertexCount; it.next(), ++j)
        {
            HPoint point;
            if (source.getPoint(j, point, HSpace::kObject)) points[j] = Vector4(point);
            around.clear();
            it.getNormals(around, HSpace::kObject);
            normalTotal += int(around.length());
            const bool one =
                std::all_of(around.begin(), around.end(), [&](const HVector& n) { return n == around[0]; });
            hardVertex = hardVertex || !one;
            HVector normal;
            if (around.length() > 0 && one)
                normal = around[0];
            else
                source.getVertexNormal(j, normal, HSpace::kObject);
            vertexNormals[size_t(j)] = Normal4(normal);
        }
    }
    const bool byPolygonVertex = hardVertex;
    YRyxLayerElementNormal* normalElement = nullptr;
    if (!byPolygonVertex)
    {
        mesh->InitNormals(0);
        normalElement = mesh->GetNormalsElement();
        YRequireGrowth(normalElement && normalElement->mDirectArray.GetCount() >= vertexCount);
        for (int j = 0; normalElement && j < vertexCount && j < normalElement->mDirectArray.GetCount(); ++j)
            normalElement->mDirectArray[j] = vertexNormals[size_t(j)];
    }

    // polygons, with the normals of each polygon vertex in that mode
    if (byPolygonVertex)
    {
        // every polygon vertex gets its normal, so the element holds no fewer than there are
        const int faceVertices = undeformed.numFaceVertices();
        mesh->InitNormals(std::max(normalTotal, faceVertices));
        normalElement = mesh->GetNormalsElement();
        YRequireGrowth(normalElement && normalElement->mDirectArray.GetCount() >= std::max(normalTotal, faceVertices));
        if (normalElement) normalElement->mMappingMode = YRyxLayerElement::eByPolygonVertex;
    }
    {
        // the normal ids of the undeformed mesh, whose normals are written
        HItMeshPolygon it(undeformedShape);
        int next = 0;
        for (int j = 0; j < polygonCount && !it.isDone(); ++j, it.next())
        {
            mesh->BeginPolygon(-1, -1, -1);
            const int corners = undeformed.polygonVertexCount(j);
            for (int l = 0; l < corners; ++l)
            {
                mesh->AddPolygon(it.vertexIndex(l), -1);
                if (!byPolygonVertex || !normalElement) continue;
                const int id = it.normalIndex(l);
                if (next < normalElement->mDirectArray.GetCount())
                    normalElement->mDirectArray[next] =
                        id >= 0 && unsigned(id) < normals.length() ? Normal4(normals[unsigned(id)]) : YRyxVector4();
                ++next;
            }
            mesh->EndPolygon();
        }
    }

    SetVertexColors(mesh, finalMesh);

    HObjectArray groups;
    HIntArray groupOfPolygon;
    if (!finalMesh.getConnectedShaders(instance, groups, groupOfPolygon)) return;

    // distinct shading groups in first-use order, -1 standing for the default shader
    std::vector<int> distinct;
    std::vector<HObject> shaders;
    std::unordered_map<int, int> position;
    HObject defaultShader;
    RyxSornDefaultShader defaultMade(m_shaderLeft);
    bool hasDefault = false;
    auto makeDefault = [&]() {
        defaultShader = CreateDefaultShader(defaultMade);
        hasDefault = !defaultShader.isNull();
        return hasDefault;
    };
    // the new shader node is itself the shader when it answers to no shading-group search
    auto defaultShaderNode = [&]() {
        const HObject found = FindShader(defaultShader);
        return found.isNull() ? defaultShader : found;
    };
    const unsigned polygonsShaded = groupOfPolygon.length();
    for (unsigned p = 0; p < polygonsShaded; ++p)
    {
        const int f = groupOfPolygon[p];
        if (position.count(f)) continue;
        if (f == -1)
        {
            if (!hasDefault && makeDefault())
            {
                position[-1] = int(distinct.size());
                distinct.push_back(-1);
                shaders.push_back(defaultShaderNode());
            }
        }
        else if (f >= 0 && unsigned(f) < groups.length())
        {
            NoteExportedNode(groups[unsigned(f)]);
            const HObject shader = FindShader(groups[unsigned(f)]);
            if (!shader.isNull())
            {
                position[f] = int(distinct.size());
                distinct.push_back(f);
                shaders.push_back(shader);
            }
            else if (!hasDefault && makeDefault())
            {
                position[f] = int(distinct.size());
                distinct.push_back(f);
                shaders.push_back(defaultShaderNode());
            }
            else if (hasDefault)
            {
                // a further group without a shader shares the default one's entry
                const auto at = std::find(shaders.begin(), shaders.end(), defaultShaderNode());
                if (at != shaders.end()) position[f] = int(at - shaders.begin());
            }
        }
    }

    // the host shows no material on these polygons; the file gives them the default one
    if (hasDefault)
        NotCarried("Mesh \"" + finalMesh.name().str() +
                   "\": its polygons without a shading group or shader are written with the material "
                   "\"Default_Material\", which comes back as a shader of that name.");

    std::vector<YLayerMapping> records(distinct.size());
    bool textured = false;
    for (size_t k = 0; k < records.size(); ++k)
    {
        YLayerMapping& record = records[k];
        record.mDefaultTextureMapping = 4;
        record.mAlternativeTextureMapping = 3;
        record.mMaterialMapping = 4;
        record.mPolygonCount = polygonCount;
        record.mMaterialIndex = -1;
        if (DefineTextures(shaders[k], node, record)) textured = true;
        // layer 0 carries the record's material, whatever layers its textures took
        if (std::find(record.mLayers.begin(), record.mLayers.end(), 0) == record.mLayers.end())
            record.AddData(0, -1, HObject());
    }

    // one entry per polygon, null for a polygon without a shader, so that by-polygon elements stay
    // in step with the polygons
    std::vector<YLayerMapping*> perPolygon(polygonsShaded, nullptr);
    for (unsigned p = 0; p < polygonsShaded; ++p)
    {
        const auto found = position.find(groupOfPolygon[p]);
        if (found == position.end()) continue;
        YLayerMapping& record = records[size_t(found->second)];
        for (int& count : record.mUseCounts)
            ++count;
        perPolygon[p] = &record;
    }

    for (YLayerMapping& record : records)
        for (size_t j = 0; j < record.mLayers.size(); ++j)
        {
            YRyxLayer* layer = mesh->GetLayer(int(j), YRyxLayerElement::eTexture);
            if (!layer || !record.mHoldsData || j >= record.mTextureObjects.size() ||
                record.mTextureObjects[j].isNull())
                continue;
            layer->GetTextures()->mMappingMode = j == 0 || record.mUseCounts[j] < record.mPolygonCount
                                                     ? YRyxLayerElement::eByPolygon
                                                     : YRyxLayerElement::eAllSame;
        }

    // UV sets
    HStringArray setNames;
    finalMesh.getUVSetNames(setNames);
    std::vector<HObjectArray> setTextures(setNames.length());
    for (unsigned s = 0; s < setNames.length(); ++s)
        finalMesh.getAssociatedUVSetTextures(setNames[s], setTextures[s]);
    // Sets the mesh's textures use go to their textures' layers; every other set with UVs to a layer
    // none of those take, in set order, so that no set is lost.
    const auto textureLayers = [&](unsigned s)
    {
        std::vector<std::pair<int, HObject>> layers;
        for (const YLayerMapping& record : records)
            for (const HObject& texture : setTextures[s])
            {
                const auto at = std::find(record.mTextureObjects.begin(), record.mTextureObjects.end(), texture);
                const size_t q = size_t(at - record.mTextureObjects.begin());
                if (at != record.mTextureObjects.end() && q < record.mLayers.size())
                    layers.emplace_back(record.mLayers[q], texture);
            }
        return layers;
    };
    const int finalPolygons = finalMesh.numPolygons();
    std::vector<int> taken;
    for (unsigned s = 0; s < setNames.length(); ++s)
        for (const auto& [layer, texture] : textureLayers(s))
            taken.push_back(layer);
    int plainLayer = 0;
    // the layer each written set went to, in set order
    std::vector<std::pair<unsigned, int>> written;
    for (unsigned s = 0; s < setNames.length(); ++s)
    {
        const HString& set = setNames[s];
        if (finalMesh.numUVs(set) <= 0)
        {
            // the host's first set is there on every mesh, empty or not
            if (s > 0)
                NotCarried("UV set \"" + set.str() + "\" of \"" + std::string(finalMesh.name().asChar()) +
                           "\": it holds no UVs and is left out.");
            continue;
        }
        HFloatArray u, v;
        finalMesh.getUVs(u, v, &set);
        std::vector<int> ids;
        ids.reserve(size_t(finalMesh.numFaceVertices()));
        for (int p = 0; p < finalPolygons; ++p)
        {
            const int corners = finalMesh.polygonVertexCount(p);
            for (int l = 0; l < corners; ++l)
            {
                // a face-vertex without a UV in the set is written as none
                int id = -1;
                if (!finalMesh.getPolygonUVid(p, l, id, &set)) id = -1;
                ids.push_back(id);
            }
        }
        auto write = [&](int target) {
            YRyxLayer* layer = MakeLayer(mesh, target);
            if (!layer) return;
            written.emplace_back(s, target);
            if (!layer->GetUVs()) layer->SetUVs(new YRyxLayerElementUV);
            YRyxLayerElementUV* uvs = layer->GetUVs();
            uvs->mMappingMode = YRyxLayerElement::eByPolygonVertex;
            uvs->mReferenceMode = YRyxLayerElement::eIndexToDirect;
            uvs->mDirectArray.Clear();
            const unsigned n = std::min(u.length(), v.length());
            uvs->mDirectArray.Reserve(int(n));
            for (unsigned i = 0; i < n; ++i)
                YAppend(uvs->mDirectArray, YRyxVector2(u[i], v[i]));
            uvs->mIndexArray.Clear();
            uvs->mIndexArray.Reserve(int(ids.size()));
            for (int i : ids)
                YAppend(uvs->mIndexArray, i);
        };
        const std::vector<std::pair<int, HObject>> layers = textureLayers(s);
        for (const auto& [layer, texture] : layers)
        {
            write(layer);
            // the import links no texture to a set: each uses the first, the set of layer 0
            if (layer != 0)
                NotCarried("UV set \"" + set.str() + "\" of \"" + std::string(finalMesh.name().asChar()) +
                           "\": its link to texture \"" + HFnDependencyNode(texture).name().str() +
                           "\" is not carried; the texture comes back using the mesh's first set.");
        }
        if (!layers.empty()) continue;
        while (std::find(taken.begin(), taken.end(), plainLayer) != taken.end())
            ++plainLayer;
        write(plainLayer++);
    }
    for (const std::string& line : MovedUVSetLines(finalMesh.name().str(), setNames, written))
        NotCarried(line);

    // materials: each record's once, in the order polygons first use them
    std::vector<bool> defined(records.size(), false);
    LayerMaterialNames materialNames;
    for (YLayerMapping* record : perPolygon)
    {
        if (!record) continue;
        const size_t k = size_t(record - records.data());
        if (!record->mHoldsData || defined[k]) continue;
        defined[k] = true;
        HStatus nameStatus;
        const HString name = HFnDependencyNode(record->mShader, &nameStatus).name();
        record->mMaterialIndex = DefineMaterial(nameStatus ? name.asChar() : "", record->mShader, mesh, &materialNames);
        bool withTexture = false;
        for (size_t j = 0; j < record->mLayers.size() && j < record->mTextureObjects.size(); ++j)
            withTexture = withTexture || !record->mTextureObjects[j].isNull();
        if (withTexture)
            if (YRyxMaterial* material = mesh->GM(record->mMaterialIndex, 0))
                material->SetDiffuse(YRyxColor(1.0, 1.0, 1.0, 1.0));
    }
    const auto materialOf = [](const YLayerMapping* record) { return record ? record->mMaterialIndex : -1; };
    for (size_t p = 1; p < perPolygon.size(); ++p)
        if (materialOf(perPolygon[p]) != materialOf(perPolygon[p - 1]))
        {
            for (YLayerMapping& record : records)
                record.mMaterialMapping = 3;
            break;
        }
    // by-polygon elements get an entry for every polygon: -1 where the polygon's record has no
    // material or no texture in that layer
    const auto fillNone = [&](const YLayerMapping* record)
    {
        const bool holds = record && record->mHoldsData;
        for (int b = 0; b < mesh->GetLayerCount(); ++b)
        {
            YRyxLayer* layer = mesh->GetLayer(b);
            if (!layer) continue;
            YRyxLayerElementMaterial* materials = b == 0 && !holds ? layer->GetMaterials() : nullptr;
            if (materials && materials->mMappingMode == YRyxLayerElement::eByPolygon) materials->mIndexArray.Add(-1);
            const bool used =
                holds && std::find(record->mLayers.begin(), record->mLayers.end(), b) != record->mLayers.end();
            YRyxLayerElementTexture* textures = textured && !used ? layer->GetTextures() : nullptr;
            if (textures && textures->mMappingMode == YRyxLayerElement::eByPolygon) textures->mIndexArray.Add(-1);
        }
    };
    // a polygon without a record before any with one still needs its place in the materials
    if (!records.empty() && records[0].mMaterialMapping == 3)
        if (YRyxLayer* layer = MakeLayer(mesh, 0))
        {
            if (!layer->GetMaterials()) layer->SetMaterials(new YRyxLayerElementMaterial);
            layer->GetMaterials()->mMappingMode = YRyxLayerElement::eByPolygon;
            layer->GetMaterials()->mReferenceMode = YRyxLayerElement::eIndexToDirect;
        }
    for (YLayerMapping* record : perPolygon)
    {
        if (record && record->mHoldsData) FillLayerData(*record, mesh, textured);
        fillNone(record);
    }
}

void RyxSornExport::SplitMeshOnNormalPerPolyVertex(RyxSornNode* root)
{
    RyxSornWalkSubtree(
        root,
        [&](YRyxNode* at)
        {
            auto* node = static_cast<RyxSornNode*>(at);
            YRyxMesh* mesh = node->GetNodeAttribute() &&
                                     node->GetNodeAttribute()->GetAttributeType() == YRyxNodeAttribute::eMesh
                                 ? static_cast<YRyxMesh*>(node->GetNodeAttribute())
                                 : nullptr;
            if (mesh && mesh->GetNormalsMappingMode() == YRyxLayerElement::eByPolygonVertex)
            {
                YArrayTemplate<int> merge(16);
                if (mesh->BuildMergeList(merge, YRyxMesh::ePolygonVertexNormals, true))
                {
                    std::string dialog;
                    int lines = 0;
                    const std::string name = node->GetName();
                    for (int j = 0; j < merge.GetCount(); ++j)
                    {
                        if (merge[j] == j) continue;
                        // built as a string: a long node name is kept whole
                        const std::string line = "Vertices " + std::to_string(merge[j]) + " and " +
                                                 std::to_string(j) + " of mesh " + name +
                                                 " have the same 3D coordinate.";
                        MeshLog(m_log, line);
                        if (lines < kMaxSamePositionLines) dialog += line + "\\n";
                        ++lines;
                    }
                    if (MeshShowUI() && lines > 0)
                        MeshDialog(dialog + "\\n\\nThe import [Add to new scene] process will most "
                                            "likely produce erroneous "
                                            "results.\\n");
                }
                YRyxMesh::SplitList split;
                mesh->BuildSplitList(split, YRyxMesh::ePolygonVertexNormals);
                mesh->SplitPointsForHardEdge(split);
                for (int i = 0; i < split.GetCount(); ++i)
                    delete split[i];
                split.Clear();
            }
            return true;
        });
}

// --- NURBS surfaces ---

namespace
{
// The SDK surface type of a host form; false for the forms that have none.
bool NurbType(int form, YRyxNurb::ENurbType& type)
{
    switch (form)
    {
    case HFnNurbsSurface::kOpen: type = YRyxNurb::eOpen; return true;
    case HFnNurbsSurface::kClosed: type = YRyxNurb::eClosed; return true;
    case HFnNurbsSurface::kPeriodic: type = YRyxNurb::ePeriodic; return true;
    default: return false;
    }
}

// Whether the last (degree) CVs of every row along host U (or V) are its first ones again: the
// file keeps a closed direction without them and repeats the first ones in their place.
bool RepeatsFirstCVs(const HFnNurbsSurface& surface, bool alongU, int degree)
{
    const int count = alongU ? surface.numCVsInU() : surface.numCVsInV();
    const int rows = alongU ? surface.numCVsInV() : surface.numCVsInU();
    if (degree < 1 || count <= degree) return false;
    for (int row = 0; row < rows; ++row)
        for (int i = 0; i < degree; ++i)
        {
            HPoint first, again;
            const int end = count - degree + i;
            const bool read = alongU ? surface.getCV(i, row, first) && surface.getCV(end, row, again)
                                     : surface.getCV(row, i, first) && surface.getCV(row, end, again);
            if (!read || first.x != again.x || first.y != again.y || first.z != again.z || first.w != again.w)
                return false;
        }
    return true;
}

// count host knots extended by one step at each end, into at most room entries.
void ExtendedKnots(double* out, int room, int count, double (*knot)(const HFnNurbsSurface&, int),
                   const HFnNurbsSurface& surface)
{
    if (!out || count < 2 || room <= 0) return;
    const double first = knot(surface, 0), second = knot(surface, 1);
    const double last = knot(surface, count - 1), beforeLast = knot(surface, count - 2);
    int at = 0;
    out[at++] = 2.0 * first - second;
    for (int i = 0; i < count && at < room; ++i)
        out[at++] = knot(surface, i);
    if (at < room) out[at++] = 2.0 * last - beforeLast;
}
} // namespace

RyxSornNode* RyxSornExport::ExportGeometryNurb(const HDagPath& path, const HFnDagNode& dagNode)
{
    MeshHostRestore hostState(path, m_hostValuesLeft);
    HStatus status;
    HObject shape, undeformed, input;
    unsigned shapeIndex = 0;
    if (!GetExportShape(m_log, path, dagNode, status, path.hasFn(HFn::kNurbsSurface) ? HFn::kNurbsSurface : HFn::kNurbsSurfaceAlt,
                        shapeIndex, shape, undeformed, input, hostState.Restore(), &m_wrapWarningShown))
        return UnreadShape(path, "NURBS surface");
    HStatus shownStatus, hostStatus, inputStatus;
    const HFnNurbsSurface shown(shape, &shownStatus);
    const HFnNurbsSurface host(undeformed, &hostStatus);
    HFnNurbsSurface inputSurface;
    if (!input.isNull()) inputSurface = HFnNurbsSurface(input, &inputStatus);
    if (!hostStatus) return UnreadShape(path, "NURBS surface");
    const HFnNurbsSurface& source = !input.isNull() && inputStatus ? inputSurface : host;

    RyxSornNode* node = MakeNode(path, dagNode);
    if (!node) return nullptr;
    node->SetShadingMode(YRyxNode::eShadingTextured);
    node->SetShapeIndex(int(shapeIndex));
    node->SetVisibility(GetNodeVisibility(shownStatus ? static_cast<const HFnDagNode&>(shown) : dagNode));
    AddToPathTable(path, node);

    YRyxNurb* nurb = m_manager.CreateYRyxNurb();
    if (!nurb) return node;
    const int degreeU = host.degreeU(), degreeV = host.degreeV();
    nurb->SetOrder(unsigned(std::max(degreeV, 0) + 1), unsigned(std::max(degreeU, 0) + 1));
    const int knotsV = host.numKnotsInV(), knotsU = host.numKnotsInU();
    int cvsV = host.numCVsInV(), cvsU = host.numCVsInU();
    YRyxNurb::ENurbType uType, vType;
    if (!NurbType(host.formInU(), vType) || !NurbType(host.formInV(), uType))
    {
        m_manager.DestroyYRyxNodeAttribute(nurb);
        return node;
    }
    // a closed direction whose CVs the file cannot keep without its ends goes out open, CVs whole
    const auto keepClosed = [&](YRyxNurb::ENurbType& type, bool alongU, int degree)
    {
        if (type != YRyxNurb::eClosed || RepeatsFirstCVs(source, alongU, degree)) return;
        type = YRyxNurb::eOpen;
        NotCarried("NURBS surface \"" + std::string(dagNode.name().asChar()) + "\": its closed form in " +
                   (alongU ? "U" : "V") + " (its last " + std::to_string(degree) +
                   " CVs are not its first ones again); it comes back open with the same CVs.");
    };
    keepClosed(vType, true, degreeU);
    keepClosed(uType, false, degreeV);
    if (uType != YRyxNurb::eOpen) cvsV -= degreeV;
    if (vType != YRyxNurb::eOpen) cvsU -= degreeU;
    if (!nurb->InitControlPoints(cvsV, uType, cvsU, vType))
    {
        // A grid the orders fit was refused by the allocator: the export fails for memory.
        const bool outOfMemory = nurb->OrdersFitGrid(cvsV, cvsU);
        m_manager.DestroyYRyxNodeAttribute(nurb);
        if (outOfMemory) throw std::bad_alloc();
        return node;
    }

    // the display precision as it is: the file keeps any step
    double precision = 1.0;
    HPlug plug = host.findPlug("curvePrecisionShaded", &status);
    if (status && !plug.isNull() && !plug.getValue(precision)) precision = 1.0;
    const int step = std::isfinite(precision) ? int(std::clamp(precision, double(INT_MIN), double(INT_MAX))) : 1;
    nurb->SetStep(step, step);
    // the file keeps whole steps, and the host takes 0..32767 of them
    if (const int back = std::clamp(step, 0, int(INT16_MAX)); !(precision == double(back)))
        NotCarried("NURBS surface \"" + std::string(dagNode.name().asChar()) +
                   "\": its curvePrecisionShaded " + RyxSornUtility::NumberText(precision) + " comes back " +
                   std::to_string(back) + " (the RYX file keeps whole display steps).");

    ExtendedKnots(nurb->GetUKnotVector(), nurb->GetUKnotCount(), knotsV,
                  [](const HFnNurbsSurface& s, int i) { return s.knotInV(i); }, host);
    ExtendedKnots(nurb->GetVKnotVector(), nurb->GetVKnotCount(), knotsU,
                  [](const HFnNurbsSurface& s, int i) { return s.knotInU(i); }, host);

    YRyxVector4* points = nurb->GetControlPoints();
    const int uCount = nurb->GetUCount(), vCount = nurb->GetVCount();
    for (int i = 0; points && i < vCount; ++i)
        for (int j = 0; j < uCount; ++j)
        {
            HPoint cv;
            if (source.getCV(i, j, cv, HSpace::kObject)) points[i * uCount + j] = Vector4(cv);
        }
    node->SetNodeAttribute(nurb);
    return node;
}
