/*
 * Supplies the base translator's fallback answers: reading and writing fail without touching the
 * file, and identification disclaims every file without looking at its bytes.
 */
#include "sornapi/hpxfiletranslator.h"

HPxFileTranslator::~HPxFileTranslator() = default;

HStatus HPxFileTranslator::reader(const HFileObject&, const HString&, AccessMode)
{
    return HStatus::kFailure;
}

HStatus HPxFileTranslator::writer(const HFileObject&, const HString&, AccessMode)
{
    return HStatus::kFailure;
}

HPxFileTranslator::FileKind HPxFileTranslator::identifyFile(const HFileObject&, const char*, short) const
{
    return kFileNotMine;
}
