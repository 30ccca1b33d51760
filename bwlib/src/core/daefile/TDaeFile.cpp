/*
 * Loads a COLLADA document into the container's lists of cameras, models, meshes and animations. A
 * load opens and measures the file, turns it into an XML tree, lets TDAEModelParser read that tree
 * in its constructor, then copies the results over and registers them. A mutex and a stored
 * outcome, shared by all load calls, make this work run once; later calls just return the first
 * result.
 */
#include "core/daefile/TDaeFile.h"

#include "core/daefile/TDAEModelParser.h"
#include "core/files/TFile.h"
#include "core/files/TiXmlDocument.h"
#include "core/foundation/LogLine.h"
#include "core/model/TCamera.h"
#include "core/model/TMesh.h"

namespace KS50 {

TDaeFile::TDaeFile(const str& fileName) : mFileName(fileName) {}

TDaeFile::~TDaeFile() { Unload(); }

bool TDaeFile::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TDaeFile>() || TContainerFileImpl::IsKindOf(id);
}

bool TDaeFile::DoLoad() {
    std::lock_guard<std::mutex> lock(mLoadMutex);
    if (mOutcome != 0) return mOutcome == 1;
    // Counted as failed from the start, so each early return below leaves an outcome that a later
    // call repeats without opening the file again.
    mOutcome = 2;
    TFile file;
    if (!file.Open(mFileName, 0)) return false;
    const long size = file.GetLength();
    if (size < 0 || size > TDAEModelParser::kMaxDocumentBytes) {
        LogLine(str::sprintf("ERROR: Collada File %s is too large.", mFileName.c_str()));
        return false;
    }
    BW_STD::TiXmlDocument document;
    document.LoadFile(&file);
    file.Close();
    TiXmlElement* root = document.RootElement();
    if (!root) {
        LogLine(str::sprintf("ERROR: Collada File %s has no root element.", mFileName.c_str()));
        return false;
    }
    if (std::string(root->Value()) != "COLLADA") {
        LogLine(str::sprintf("ERROR: Collada File %s missing 'COLLADA' element.", mFileName.c_str()));
        return false;
    }
    // The parser keeps the root pointer, so the document has to outlive it.
    TDAEModelParser parser(GetBaseName(), root, str(), size);
    for (const auto& camera : parser.GetCameras()) mCameras.push_back(camera);
    for (const auto& model : parser.GetModels()) mModels.push_back(model);
    for (const auto& mesh : parser.GetMeshes()) mMeshes.push_back(mesh);
    for (const auto& animation : parser.GetAnimations()) mAnimations.push_back(animation);
    RegisterSubAssets();
    mOutcome = parser.GetSuccess() ? 1 : 2;
    SetLoadState(parser.GetSuccess() ? kLoaded : kLoadFailed);
    return parser.GetSuccess();
}

}  // namespace KS50
