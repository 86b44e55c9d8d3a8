// Skin data of both versions: the version 5 "Link" record inside a geometry's data, and the
// version 6 "Skin" and "Cluster" deformer objects. Every transform is written rebuilt from its
// translation, rotation and scaling (shear dropped); "Transform" and the associate model's
// "Transform" are stored relative to "TransformLink" (row vectors: Transform x inverse(TransformLink)
// in the file, read x TransformLink on reading, the relative matrix taken whole). A control-point index outside the geometry is
// dropped with its weight.
#include <algorithm>
#include <vector>

#include "foundation/ymathutils.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxlink.h"
#include "io/ystreamoptionsryx.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxreaderryx.h"
#include "ryxformat/yryxwriterryx.h"
#include "ryxformat/yryxwriterryx6.h"
#include "scene/yryxentity.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
// Taking the matrix apart and putting it together again leaves a matrix that translation, rotation
// and scaling describe in full. Relative and Absolute both pass the link through here, so the link
// divided out on writing and the link multiplied back on reading are formed in the same way.
YRyxXMatrix Rebuilt(const YRyxXMatrix& matrix)
{
    return YRyxXMatrix(matrix.GetT(), matrix.GetR(), matrix.GetS());
}

// Transform x inverse(link), both rebuilt.
YRyxXMatrix Relative(const YRyxXMatrix& transform, const YRyxXMatrix& link)
{
    YRyxXMatrix result;
    // The link is the first argument although the row-vector formula names it last. With pure
    // translations, a transform at x = 12 and a link at x = 10 give a relative x of 2, and
    // Absolute with the same link brings back 12.
    YmAiA(result, Rebuilt(link), Rebuilt(transform));
    return result;
}

// read x link, the link rebuilt. The read matrix is taken whole: relative to a link scaled unevenly
// and turned, it holds a shear that rebuilding it would drop, and the transform with it.
YRyxXMatrix Absolute(const YRyxXMatrix& read, const YRyxXMatrix& link)
{
    YRyxXMatrix result;
    YmAA(result, Rebuilt(link), read);
    return result;
}

// Sixteen doubles: the rows in order, 0 as the fourth value of the first three, 1.0 last.
void WriteMatrix(IRyxObject& file, const char* name, const YRyxXMatrix& matrix)
{
    file.FieldWriteBegin(name);
    // The fourth column does not come from the matrix: three values are read from each row and the
    // fourth is a constant. The last row therefore goes out as the translation x, y, z followed by
    // 1.0.
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 3; ++c)
            file.FieldWriteD(matrix.Get(r, c));
        file.FieldWriteD(r == 3 ? 1.0 : 0.0);
    }
    file.FieldWriteEnd();
}

// The named field's sixteen doubles into a matrix that starts as identity; false when absent.
bool ReadMatrix(IRyxObject& file, const char* name, YRyxXMatrix& matrix)
{
    // Identity is set before the field is looked for, so a caller that ignores the result still
    // gets a usable matrix. It also means that whatever the caller's matrix held is lost even when
    // the field is absent.
    matrix.SetIdentity();
    if (!file.FieldReadBegin(name)) return false;
    // The matrix is filled through a pointer to its sixteen doubles, in the row order WriteMatrix
    // uses: values 12 to 14 are the translation. The fourth value of each row is taken from the
    // file as it stands.
    double* data = matrix;
    for (int i = 0; i < 16; ++i)
        data[i] = file.FieldReadD();
    file.FieldReadEnd();
    return true;
}

// Nothing is written for eNormalize, because ReadMode takes a missing "Mode" as eNormalize. A mode
// added here needs its own text in both functions, or it comes back as eNormalize.
void WriteMode(IRyxObject& file, int mode)
{
    if (mode == YRyxLink::eAdditive) YRyxWriteField(file, "Mode", "Additive");
    if (mode == YRyxLink::eTotal1) YRyxWriteField(file, "Mode", "Total1");
}

// A missing field and a text that is neither of the two known ones both end as eNormalize, so an
// unknown mode does not stop the read. Upper and lower case are not told apart.
int ReadMode(IRyxObject& file)
{
    if (!file.FieldReadBegin("Mode")) return YRyxLink::eNormalize;
    const YString text = file.FieldReadC();
    file.FieldReadEnd();
    if (text.CompareNoCase("Additive") == 0) return YRyxLink::eAdditive;
    if (text.CompareNoCase("Total1") == 0) return YRyxLink::eTotal1;
    return YRyxLink::eNormalize;
}

// One field carries both strings, the id first; ReadUserData relies on that order. The field is
// written even when both are empty.
void WriteUserData(IRyxObject& file, const YString& id, const YString& text)
{
    file.FieldWriteBegin("UserData");
    file.FieldWriteC(id.ToChars());
    file.FieldWriteC(text.ToChars());
    file.FieldWriteEnd();
}

// Without the field both strings keep what they held. ReadYRyxLink passes fresh strings and so
// gets empty ones, while ReadYRyxDeformer passes the deformer's own members, which then stay as
// they were.
void ReadUserData(IRyxObject& file, YString& id, YString& text)
{
    if (!file.FieldReadBegin("UserData")) return;
    id = file.FieldReadC();
    text = file.FieldReadC();
    file.FieldReadEnd();
}

// The two lists are parallel: the weight at position i belongs to the index at position i. With a
// count of 0 both fields are still written, without values, and neither pointer is read, so null
// is allowed then.
void WriteIndexesAndWeights(IRyxObject& file, const int* indices, const double* weights, int count)
{
    file.FieldWriteBegin("Indexes");
    for (int i = 0; i < count; ++i)
        file.FieldWriteI(indices[i]);
    file.FieldWriteEnd();
    file.FieldWriteBegin("Weights");
    for (int i = 0; i < count; ++i)
        file.FieldWriteD(weights[i]);
    file.FieldWriteEnd();
}

// "Indexes" and "Weights" (as many as "Indexes", missing ones 0) through add(index, weight).
template <class Add> void ReadIndexesAndWeights(IRyxObject& file, Add add)
{
    // The indices are collected first because the weights are in a field of their own, which is
    // opened only after "Indexes" is closed. Only then can the pairs be handed to add.
    std::vector<int> indices;
    if (file.FieldReadBegin("Indexes"))
    {
        // A negative count is taken as 0, since it would otherwise turn into a huge size in the
        // cast.
        indices.resize(std::size_t(std::max(file.FieldReadGetCount(), 0)));
        for (int& index : indices)
            index = file.FieldReadI();
        file.FieldReadEnd();
    }
    const bool weights = file.FieldReadBegin("Weights");
    // The number of indices drives the loop, so surplus weights are left unread. Indices 4 and 7
    // without a "Weights" field arrive as add(4, 0.0) and add(7, 0.0).
    for (int index : indices)
        add(index, weights ? file.FieldReadD() : 0.0);
    if (weights) file.FieldReadEnd();
}
} // namespace

// ---- version 5 ----

bool YRyxWriterRyx::WriteYRyxLink(YRyxLink& link)
{
    // A link without a node is refused before anything goes to the file, so a false result leaves
    // no half-written "Link" record behind.
    YRyxNode* node = link.GetLink();
    if (node == nullptr) return false;
    link.SetLink(node);
    YRyxNode* model = link.GetAssociateModel();
    if (model != nullptr) link.SetAssociateModel(model);
    IRyxObject& file = *m_file;
    file.FieldWriteBegin("Link");
    file.FieldWriteC(link.GetLinkName().ToChars());
    YRyxWriteBlockAndEnd(file,
                         [&]
                         {
                             WriteMode(file, link.GetLinkMode());
                             WriteUserData(file, link.GetUserDataID(), link.GetUserData());
                             WriteIndexesAndWeights(file, link.GetControlPointIndices(), link.GetControlPointWeights(),
                                                    link.GetControlPointIndicesCount());
                             YRyxXMatrix transform, transformLink;
                             link.GetTransformMatrix(transform);
                             link.GetTransformLinkMatrix(transformLink);
                             // TransformLink has to be fetched first, as it is the base both for
                             // this matrix and for the associate model's. The "TransformLink"
                             // field itself holds it in absolute form, which is what lets the
                             // reader undo the division.
                             WriteMatrix(file, "Transform", Relative(transform, transformLink));
                             WriteMatrix(file, "TransformLink", Rebuilt(transformLink));
                             // The record appears only when there is an associate model; its name
                             // is the field's value and the matrix sits in the block under it. The
                             // reader takes them in that same arrangement.
                             if (model != nullptr)
                             {
                                 file.FieldWriteBegin("AssociateModel");
                                 file.FieldWriteC(link.GetAssociateModelName().ToChars());
                                 YRyxXMatrix associate;
                                 link.GetTransformAssociateModelMatrix(associate);
                                 YRyxWriteBlockAndEnd(file, [&]
                                                      { WriteMatrix(file, "Transform", Relative(associate, transformLink)); });
                             }
                             // Unlike the transforms above, the parent's matrix is stored
                             // absolute, so the reader sets it without multiplying by the link.
                             if (link.GetParentFlag())
                             {
                                 YRyxXMatrix parent;
                                 link.GetTransformParentMatrix(parent);
                                 WriteMatrix(file, "TransformParent", Rebuilt(parent));
                             }
                         });
    return true;
}

// With links and deformers switched off in the options nothing is read and the result is still
// true. The geometry's control points must be in place before this call, because their count is
// the limit for the indices.
bool YRyxReaderRyx::ReadYRyxGeometryLinks(YRyxGeometry& geometry)
{
    if (!m_options->GetOption(YStreamOptionsRyx::eLinksAndDeformers)) return true;
    YRyxNodeAttribute::Hold hold(&geometry);
    IRyxObject& file = *m_file;
    // The number of records is taken once, and the geometry is asked before each one whether it is
    // about to be destroyed, which ends the loop early.
    for (int i = file.FieldGetInstanceCount("Link"); i > 0 && !geometry.IsDestroyPending(); --i)
    {
        if (!file.FieldReadBegin("Link")) break;
        // When no link can be created, the record is skipped but still closed below, so that the
        // next FieldReadBegin starts from the right level. A link that was created ends up either
        // with the geometry or destroyed.
        YRyxLink* link = m_manager.CreateYRyxLink();
        if (link != nullptr)
        {
            if (ReadYRyxLink(*link, geometry.GetControlPointsCount()))
                geometry.AddLink(link);
            else
                m_manager.DestroyYRyxLink(link);
        }
        file.FieldReadEnd();
    }
    return true;
}

// Reads a link with no geometry at hand: -1 switches the upper limit on the indices off, and every
// pair in the file is added.
bool YRyxReaderRyx::ReadYRyxLink(YRyxLink& link)
{
    return ReadYRyxLink(link, -1);
}

// The reset comes first, so nothing of an earlier state survives. The link's name is the value of
// the already opened "Link" field and must be read before the block is entered. A record without a
// block still gives a valid link, with its name and eNormalize.
bool YRyxReaderRyx::ReadYRyxLink(YRyxLink& link, int pointCount)
{
    IRyxObject& file = *m_file;
    link.Reset();
    link.SetLinkName(file.FieldReadC());
    YRyxReadBlock block(file);
    link.SetLinkMode(YRyxLink::eNormalize);
    if (!block.Entered()) return true;
    link.SetLinkMode(YRyxLink::ELinkMode(ReadMode(file)));
    YString id, text;
    ReadUserData(file, id, text);
    link.SetUserData(id, text);
    ReadIndexesAndWeights(file,
                          [&](int index, double weight)
                          {
                              // With a pointCount of 8, index 7 is added and index 8 is dropped
                              // along with its weight.
                              if (pointCount < 0 || index < pointCount) link.AddControlPointIndex(index, weight);
                          });
    YRyxXMatrix transform, transformLink;
    ReadMatrix(file, "Transform", transform);
    ReadMatrix(file, "TransformLink", transformLink);
    // The matrix is set and then fetched back, so that Absolute works with the link matrix as the
    // link object holds it, not with the raw values of the file. Both calls must come before
    // SetTransformMatrix.
    link.SetTransformLinkMatrix(transformLink);
    link.GetTransformLinkMatrix(transformLink);
    link.SetTransformMatrix(Absolute(transform, transformLink));
    link.SetAssociateModelName("");
    if (file.FieldReadBegin("AssociateModel"))
    {
        link.SetAssociateModelName(file.FieldReadC());
        YRyxReadBlock model(file);
        YRyxXMatrix associate;
        // The associate matrix is set only when the block and its "Transform" exist; otherwise the
        // link keeps what Reset left there.
        if (model.Entered() && ReadMatrix(file, "Transform", associate))
            link.SetTransformAssociateModelMatrix(Absolute(associate, transformLink));
        file.FieldReadEnd();
    }
    YRyxXMatrix parent;
    if (ReadMatrix(file, "TransformParent", parent)) link.SetTransformParentMatrix(parent);
    return true;
}

// ---- version 6 ----

void YRyxWriterRyx6::WriteYRyxDeformers(YRyxScene& scene)
{
    for (int i = 0; i < scene.GetDeformerCount(); ++i)
    {
        YRyxDeformer* deformer = scene.GetDeformer(i);
        if (deformer == nullptr) continue;
        ReportProgress("Storing deformers");
        // The name and the type are values of the "Deformer" field itself, ahead of its block; the
        // type is repeated inside as "Type".
        m_file->FieldWriteBegin("Deformer");
        m_file->FieldWriteC(deformer->GetName());
        m_file->FieldWriteC(deformer->GetTypeName().ToChars());
        YRyxWriteBlockAndEnd(*m_file, [&] { WriteYRyxDeformer(*deformer); });
    }
}

// All deformers share the version, the layer flag and the properties. A skin adds its accuracy and
// ends there, a type that is neither skin nor cluster ends after the properties, and only a
// cluster goes on to weights and matrices.
void YRyxWriterRyx6::WriteYRyxDeformer(YRyxDeformer& deformer)
{
    IRyxObject& file = *m_file;
    YRyxWriteField(file, "Version", 100);
    YRyxWriteField(file, "MultiLayer", deformer.GetMultiLayer() ? 1 : 0);
    YRyxWriteField(file, "Type", deformer.GetTypeName().ToChars());
    YArrayTemplate<YProperty*> properties;
    deformer.FillPropertyList(&properties);
    file.FieldWritePropertiesList(properties);
    if (deformer.GetDeformerType() == YRyxDeformer::eSkin)
    {
        // The spelling of this field name is part of the format: ReadYRyxDeformer looks for
        // exactly the same text.
        file.FieldWriteBegin("Link_DeformAcuracy");
        file.FieldWriteD(deformer.mAccuracy);
        file.FieldWriteEnd();
        return;
    }
    if (deformer.GetDeformerType() != YRyxDeformer::eCluster) return;
    WriteMode(file, deformer.mLinkMode);
    WriteUserData(file, deformer.mUserDataId, deformer.mUserData);
    // The two lists could differ in length, so only full pairs are written: 5 indices and 4
    // weights give 4 pairs. With a count of 0 no element's address is taken, as an empty list has
    // no element 0.
    const int count = std::min(deformer.mIndices.GetCount(), deformer.mWeights.GetCount());
    WriteIndexesAndWeights(file, count ? &deformer.mIndices[0] : nullptr, count ? &deformer.mWeights[0] : nullptr, count);
    WriteMatrix(file, "Transform", Relative(deformer.mTransform, deformer.mTransformLink));
    WriteMatrix(file, "TransformLink", Rebuilt(deformer.mTransformLink));
    YRyxPropertyHandler* handler = deformer.GetPropertyHandler();
    YProperty* reference = handler != nullptr ? handler->FindPropertyByName("SrcModelReference") : nullptr;
    // Whether there is an associate model is judged by the connections: the "SrcModelReference"
    // property must have at least one node as its source. The block holds the matrix alone,
    // without the name version 5 writes.
    if (reference != nullptr && reference->GetSrcCount(YRyxNode::GetClassID()) > 0)
        YRyxWriteBlockField(file, "AssociateModel",
                            [&]
                            {
                                WriteMatrix(file, "Transform",
                                            Relative(deformer.mTransformAssociateModel, deformer.mTransformLink));
                            });
    if (deformer.mParent) WriteMatrix(file, "TransformParent", Rebuilt(deformer.mTransformParent));
}

// What is read depends on the type the deformer already has, not on the "Type" field. A type other
// than skin or cluster succeeds with its properties alone.
bool YRyxReaderRyx::ReadYRyxDeformer(YRyxDeformer& deformer)
{
    IRyxObject& file = *m_file;
    file.FieldReadI("Version", 100);
    deformer.SetMultiLayer(file.FieldReadI("MultiLayer", 0) != 0);
    YArrayTemplate<YProperty*> properties;
    deformer.FillPropertyList(&properties);
    file.FieldReadPropertiesList(properties, deformer.GetPropertyHandler());
    const YString type = deformer.GetTypeName();
    if (type.CompareNoCase("Skin") == 0)
    {
        if (file.FieldReadBegin("Link_DeformAcuracy"))
        {
            deformer.mAccuracy = file.FieldReadD();
            file.FieldReadEnd();
        }
        return true;
    }
    if (type.CompareNoCase("Cluster") != 0) return true;
    deformer.mLinkMode = ReadMode(file);
    ReadUserData(file, deformer.mUserDataId, deformer.mUserData);
    // Both lists are emptied first because the pairs below are appended; a second read into the
    // same deformer would otherwise add to the first.
    deformer.mIndices.Clear();
    deformer.mWeights.Clear();
    // No index is dropped here, as this function knows no geometry. DropClusterIndicesOutside does
    // it later through the connections.
    ReadIndexesAndWeights(file,
                          [&](int index, double weight)
                          {
                              YAppend(deformer.mIndices, index);
                              YAppend(deformer.mWeights, weight);
                          });
    YRyxXMatrix transform;
    ReadMatrix(file, "Transform", transform);
    // TransformLink must be read before either relative matrix is turned back, as both are
    // multiplied by it. If it is absent it is identity, and the transform is then taken as stored.
    ReadMatrix(file, "TransformLink", deformer.mTransformLink);
    deformer.mTransform = Absolute(transform, deformer.mTransformLink);
    YRyxReadFieldBlock(file, "AssociateModel",
                       [&]
                       {
                           YRyxXMatrix associate;
                           ReadMatrix(file, "Transform", associate);
                           deformer.mTransformAssociateModel = Absolute(associate, deformer.mTransformLink);
                       });
    // The read stands first in the condition on purpose: with mParent in front, a flag that was
    // already set would skip reading the matrix.
    deformer.mParent = ReadMatrix(file, "TransformParent", deformer.mTransformParent) || deformer.mParent;
    return true;
}

// Works through the connections: a skin's destinations lead to the geometries, its sources are the
// clusters. It therefore has to run once these are connected and the control points are loaded.
void YRyxReaderRyx::DropClusterIndicesOutside(YRyxScene& scene)
{
    // Each cluster keeps only the indices inside every geometry its skins deform. The skins are
    // listed in one walk (asking for the s-th skin walks the deformers from the front each time);
    // nothing below adds or removes a deformer.
    std::vector<YRyxDeformer*> skins;
    if (YRyxEntity* entity = scene.GetEntity())
        for (std::size_t slot = 0; YRyxDeformer* skin = entity->NextDeformer(YRyxDeformer::eSkin, slot); ++slot)
            skins.push_back(skin);
    for (YRyxDeformer* skin : skins)
    {
        YRyxPropertyHandler* handler = skin != nullptr ? skin->GetPropertyHandler() : nullptr;
        if (handler == nullptr) continue;
        for (int d = 0; d < handler->GetDstCount(); ++d)
        {
            YRyxPropertyHandler* destination = dynamic_cast<YRyxPropertyHandler*>(handler->GetDst(d));
            auto* node = destination != nullptr ? dynamic_cast<YRyxNode*>(destination->GetYRyxObject()) : nullptr;
            YRyxGeometry* geometry = node != nullptr ? node->GetGeometry() : nullptr;
            if (geometry == nullptr) continue;
            // A cluster is filtered once for each geometry, each pass working on what the last one
            // left. With geometries of 8 and 5 points, only indices 0 to 4 remain.
            const int points = geometry->GetControlPointsCount();
            for (int c = 0; c < handler->GetSrcCount(YRyxDeformer::GetClassID()); ++c)
            {
                auto* source = dynamic_cast<YRyxPropertyHandler*>(handler->GetSrc(YRyxDeformer::GetClassID(), c));
                auto* cluster = source != nullptr ? dynamic_cast<YRyxDeformer*>(source->GetYRyxObject()) : nullptr;
                if (cluster == nullptr) continue;
                // In place, so it asks for no memory: copies into new lists dropped what did not fit.
                const int count = std::min(cluster->mIndices.GetCount(), cluster->mWeights.GetCount());
                // The write position never passes the read position, so no pair is overwritten
                // before it was looked at. With 8 points, indices 2, 9, 5 become 2, 5, and the
                // weights move with them.
                int kept = 0;
                for (int i = 0; i < count; ++i)
                    if (cluster->mIndices[i] >= 0 && cluster->mIndices[i] < points)
                    {
                        cluster->mIndices[kept] = cluster->mIndices[i];
                        cluster->mWeights[kept] = cluster->mWeights[i];
                        ++kept;
                    }
                // Both lists are cut to the same length, which also removes the unpaired tail when
                // one was longer than the other.
                cluster->mIndices.SetCount(kept);
                cluster->mWeights.SetCount(kept);
            }
        }
    }
}

} // namespace ryxsdk_600
