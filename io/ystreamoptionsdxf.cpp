// The DXF option set.
#include "io/ystreamoptionsdxf.h"

namespace ryxsdk_600
{

// Fills the base table with the DXF rows and keeps a typed object derivation beside the choice
// held in option 6. The two number the same three choices differently, so the accessors translate
// between them. On a read option 6 decides, so a choice made through SetOption shows up at the
// next GetObjectDerivation.
YPLUG_CLASS_INFO_DEFINE(YStreamOptionsDxf, YStreamOptionsBase)

namespace
{

using Base = YStreamOptionsBase;
// The import rows come first and the export rows after them, so the indices run 1, 4, 5, 6, 2, 3.
const Base::OptionRow kDxfOptions[] = {
    {Base::eOption1, "Create Reference Node", 1, Base::eImport, Base::eBool, Base::eOptionNone},
    {Base::eOption4, "Weld Vertices", 1, Base::eImport, Base::eBool, Base::eOptionNone},
    {Base::eOption5, "Object Derivation", 0, Base::eImport, Base::eLabel, Base::eOptionNone},
    {Base::eOption6, "Layer~Block~Entity", 0, Base::eImport, Base::eChoiceList, Base::eOptionNone},
    {Base::eOption2, "Force Triangulation", 1, Base::eExport, Base::eBool, Base::eOptionNone},
    {Base::eOption3, "Evaluate Link/Shape deformations", 1, Base::eExport, Base::eBool, Base::eOptionNone},
};

// Items of the choice list, in order.
enum EDerivationChoice : int
{
    // Block is 1 and Entity 2 here, but EObjectDerivation has them the other way round, so a plain
    // cast would swap the two.
    eChoiceLayer = 0,
    eChoiceBlock = 1,
    eChoiceEntity = 2
};

} // namespace

YStreamOptionsDxf* YStreamOptionsDxfCreate()
{
    return new YStreamOptionsDxf;
}

YStreamOptionsDxf::YStreamOptionsDxf() : m_objectDerivation(eByLayer)
{
    YStreamOptionsDxf::Reset();
}

YStreamOptionsDxf::~YStreamOptionsDxf() = default;

YStreamOptionsDxf& YStreamOptionsDxf::operator=(const YStreamOptionsDxf& other)
{
    YStreamOptionsBase::operator=(other);
    m_objectDerivation = other.m_objectDerivation;
    return *this;
}

void YStreamOptionsDxf::Reset()
{
    YStreamOptions::Reset();
    ApplyRows(kDxfOptions, int(sizeof(kDxfOptions) / sizeof(kDxfOptions[0])));
    // Agrees with the row for option 6, whose value 0 is the Layer item.
    m_objectDerivation = eByLayer;
}

YStreamOptionsDxf::EObjectDerivation YStreamOptionsDxf::GetObjectDerivation()
{
    switch (GetOption(eOption6))
    {
    case eChoiceLayer:
        m_objectDerivation = eByLayer;
        break;
    case eChoiceBlock:
        m_objectDerivation = eByBlock;
        break;
    case eChoiceEntity:
        m_objectDerivation = eByEntity;
        break;
    default:
        // With option 6 at 5, say, the derivation stored last is returned and the option keeps its
        // 5.
        break;
    }
    return m_objectDerivation;
}

void YStreamOptionsDxf::SetObjectDerivation(EObjectDerivation derivation)
{
    m_objectDerivation = derivation;
    switch (derivation)
    {
    case eByLayer:
        SetOption(eOption6, eChoiceLayer);
        break;
    case eByEntity:
        SetOption(eOption6, eChoiceEntity);
        break;
    case eByBlock:
        SetOption(eOption6, eChoiceBlock);
        break;
    }
}

} // namespace ryxsdk_600
