/*
 * Loads P3D container files built from protobuf messages and checks which objects come out, under
 * which names they can be found, and how damaged or oversized files fail. Most tests serialize a
 * message, write it to a temporary folder, load it through TContainerFile or TP3dFile and then ask
 * both the container and the asset manager for its contents. One test turns the loaded objects
 * back into a message and compares the bytes. The last one loads on the loader's thread while the
 * test thread waits in a getter, with a mutex and condition variable fixing the order of the
 * steps.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/files/TFile.h"
#include "core/model/TCamera.h"
#include "core/model/TMesh.h"
#include "core/model/TModel.h"
#include "core/model/TSkinMesh.h"
#include "core/p3dfile/P3dConverters.h"
#include "core/p3dfile/TP3dFile.h"
#include "p3dfile.pb.h"
#include "support/LogCapture.h"
#include "tools/makemodel/ColumnModel.h"

using namespace KS50;

namespace {

// A file in a folder of its own, removed afterwards.
class P3dFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ks50-p3d-XXXXXX";
        mDir = mkdtemp(pattern);
    }
    void TearDown() override { std::system(("rm -rf " + mDir).c_str()); }

    // The engine's raw-path name of the file.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = mDir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        // The "::" is no part of the path on disk; a test that touches the file directly has to
        // skip these two characters.
        return "::" + path;
    }

    // A small message whose names and counts the tests rely on: a mesh, a skin with a mesh of its
    // own, a model with a skeleton, one without, a camera and an animation.
    static KsProtoBuf::P3dFile Sample() {
        KsProtoBuf::P3dFile file;
        KsProtoBuf::Mesh& mesh = *file.add_meshes();
        mesh.set_name("tri");
        for (int i = 0; i < 3; ++i)
            WriteVec3ToProto(TVec3(float(i), 0, 0), *mesh.add_vertices()->mutable_position());
        for (int i : {0, 1, 2}) mesh.add_indices(i);
        KsProtoBuf::Skin& skin = *file.add_skins();
        skin.set_name("skin");
        *skin.mutable_mesh() = mesh;
        // Renamed after the copy so that the skin's mesh and the plain mesh can be looked up
        // separately, as <inner> and <tri>.
        skin.mutable_mesh()->set_name("inner");
        KsProtoBuf::Model& model = *file.add_models();
        model.set_name("model");
        model.mutable_skeleton()->set_name("sk");
        // The skin is listed first, which is why the model's first mesh is expected to be a
        // TSkinMesh.
        model.add_mesh_data()->set_mesh_name("skin");
        model.add_mesh_data()->set_mesh_name("tri");
        KsProtoBuf::Model& plain = *file.add_models();
        plain.set_name("plain");
        file.add_cameras()->set_name("front");
        file.add_animations()->set_name("bend");
        return file;
    }

    std::string mDir;
    // Made anew with each test's fixture object, so names registered by one test are not found by
    // the next.
    TAssetManager mManager;
};

}  // namespace

TEST_F(P3dFileTest, LoadsObjectsAndRegistersThem) {
    const std::string path = Write("crate.p3d", Sample().SerializeAsString());
    // CreateByExtension returns the base asset type, so the cast relies on ".p3d" having chosen a
    // container class.
    boost::shared_ptr<TContainerFile> file = boost::static_pointer_cast<TContainerFile>(
        TContainerFile::CreateByExtension(str(path.c_str()), true));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetLoadState(), TAsset::kLoaded);
    // The plain mesh and the skin. The mesh inside the skin is registered below but is not counted
    // as one of the container's meshes.
    EXPECT_EQ(file->GetMeshes().size(), 2);
    EXPECT_EQ(file->GetModels().size(), 1);  // the model without a skeleton makes none
    EXPECT_EQ(file->GetCameras().size(), 1);
    EXPECT_EQ(file->GetAnimations().size(), 1);
    // Registered names are the path without its extension, followed by the object's name in angle
    // brackets.
    const std::string base = "::" + mDir + "/crate";
    EXPECT_TRUE(mManager.FindAsset(str((base + "<tri>").c_str())));
    EXPECT_TRUE(mManager.FindAsset(str((base + "<inner>").c_str())));
    EXPECT_TRUE(mManager.FindAsset(str((base + "<skin>").c_str())));
    EXPECT_TRUE(mManager.FindAsset(str((base + "<model>").c_str())));
    EXPECT_TRUE(mManager.FindAsset(str((base + "<bend>").c_str())));
    // Cameras are not registered with the manager; they are found through the container, as the
    // FindSubAsset check below does.
    EXPECT_FALSE(mManager.FindAsset(str((base + "<front>").c_str())));
    boost::shared_ptr<TModel> model = file->FindModel("model");
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetMeshes().size(), 2);
    EXPECT_TRUE(model->GetMeshes().front().mesh->IsKindOf(ClassIdOf<TSkinMesh>()));
    EXPECT_EQ(file->FindSubAsset("<front>"), boost::shared_ptr<TAsset>(file->FindCamera("front")));
    // Asked again, the cached container comes back.
    EXPECT_EQ(TContainerFile::CreateByExtension(str(path.c_str()), true), file);
}

TEST_F(P3dFileTest, BaseNamesAndLookups) {
    // The base name drops a known extension and whatever follows it, be it a "?" part or an object
    // name in brackets. Extensions are matched by case, so ".DAE" stays part of the name.
    struct Case {
        const char* file;
        const char* base;
    } cases[] = {{"models/crate.dae", "models/crate"},
                 {"models/crate.dae?x", "models/crate"},
                 {"models/crate.DAE", "models/crate.DAE"},
                 {"models/crate.p3d<Box>", "models/crate"}};
    for (const Case& c : cases) EXPECT_EQ(TP3dFile(c.file).GetBaseName(), str(c.base)) << c.file;

    // A name shared by a mesh and a model finds the mesh; the first of two meshes wins.
    KsProtoBuf::P3dFile message = Sample();
    *message.add_meshes() = message.meshes(0);
    // A fourth index tells the copy from the original: FindMesh must give the mesh with 3 indices,
    // not the one with 4.
    message.mutable_meshes(1)->add_indices(1);
    message.mutable_models(0)->set_name("tri");
    const std::string path = Write("two.p3d", message.SerializeAsString());
    // Constructed directly instead of through CreateByExtension, so nothing is loaded yet when the
    // getter is called.
    TP3dFile* raw = new TP3dFile(str(path.c_str()));
    boost::shared_ptr<TAsset> file(raw);
    // A getter loads the container first.
    EXPECT_EQ(raw->GetMeshes().size(), 3);
    EXPECT_TRUE(raw->FindAsset("tri")->IsKindOf(ClassIdOf<TMesh>()));
    EXPECT_EQ(raw->FindMesh("tri")->GetIndexCount(), 3);
}

// A file that cannot be read still gives an asset, but one in state kLoadFailed, without meshes
// and without registered names.
TEST_F(P3dFileTest, BadFilesFailAndRegisterNothing) {
    LogCapture log;
    KsProtoBuf::P3dFile noPosition = Sample();
    // An empty file loads because zero bytes are a valid protobuf message with no fields set.
    // Cutting three bytes from this string breaks off inside its last field, which is an error.
    std::string full = Sample().SerializeAsString();
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {{"empty.p3d", "", true},
                 {"cut.p3d", full.substr(0, full.size() - 3), false},
                 {"noposition.p3d",
                  [] {
                      // The partial form of serialization writes the message although a vertex
                      // lacks its position; the ordinary one expects all required fields to be
                      // set.
                      KsProtoBuf::P3dFile f = Sample();
                      f.mutable_meshes(0)->mutable_vertices(0)->clear_position();
                      return f.SerializePartialAsString();
                  }(),
                  false}};
    for (const Case& c : cases) {
        const std::string path = Write(c.name, c.bytes);
        boost::shared_ptr<TAsset> asset = TContainerFile::CreateByExtension(str(path.c_str()), true);
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->GetLoadState(), c.loads ? TAsset::kLoaded : TAsset::kLoadFailed) << c.name;
        TP3dFile& file = static_cast<TP3dFile&>(*asset);
        // Holds for the failed files too: a mesh that could have been read before the error is not
        // kept.
        EXPECT_EQ(file.GetMeshes().size(), 0) << c.name;
        EXPECT_FALSE(mManager.FindAsset(str((file.GetBaseName() + "<tri>").c_str())));
        if (!c.loads) {
            // Not read again, even after the file mends.
            Write(c.name, full);
            // The failure is final for this asset: the file is whole by now, yet DoLoad still
            // refuses.
            EXPECT_FALSE(file.DoLoad());
        }
    }
    // Unlike the broken .p3d files, this name gives no asset at all.
    EXPECT_FALSE(TContainerFile::CreateByExtension(str((mDir + "/missing.txt").c_str()), true));
}

TEST_F(P3dFileTest, SizeAndNestingLimits) {
    // One byte over the limit fails before anything is read.
    const std::string path = Write("huge.p3d", "");
    // truncate lengthens the empty file to the wanted size without writing its contents. The +2
    // skips the "::" of the engine's name.
    ASSERT_EQ(truncate(path.c_str() + 2, TP3dFile::kMaxFileBytes + 1), 0);
    boost::shared_ptr<TAsset> huge = TContainerFile::CreateByExtension(str(path.c_str()), true);
    EXPECT_EQ(huge->GetLoadState(), TAsset::kLoadFailed);

    // Nesting: file > model > entry > effect, then chained next effects.
    auto nested = [](int depth) {
        // Depth counts the messages below the file: model 1, entry 2, effect 3. The loop adds one
        // effect for each further level, so nested(64) holds 62 effects in a chain.
        KsProtoBuf::P3dFile file;
        KsProtoBuf::Model_MeshData& entry = *file.add_models()->add_mesh_data();
        entry.set_mesh_name("m");
        KsProtoBuf::Effect* effect = entry.mutable_effect();
        for (int level = 3; level < depth; ++level) effect = effect->mutable_next_effect();
        return file.SerializeAsString();
    };
    KsProtoBuf::P3dFile message;
    // The last depth accepted and, in the next line, the first refused. Each call builds its own
    // string, and the one behind data() lives until the whole expression has been evaluated.
    EXPECT_TRUE(TP3dFile::Decode(nested(64).data(), long(nested(64).size()), message));
    EXPECT_FALSE(TP3dFile::Decode(nested(65).data(), long(nested(65).size()), message));
}

TEST_F(P3dFileTest, UnpackedIndicesAreRead) {
    // Field 4 written one varint at a time (wire type 0) instead of packed.
    KsProtoBuf::Mesh mesh = Sample().meshes(0);
    // Removes the packed indices, so that the three found after parsing can come just from the
    // bytes appended below.
    mesh.clear_indices();
    std::string bytes = mesh.SerializeAsString();
    // The tag byte is the field number shifted by three plus wire type 0, so 4 gives 32. Indices
    // below 128 take one byte, and the six bytes are 32 0 32 2 32 1. The braces build the string
    // from single characters, which keeps the zero byte.
    for (char index : {0, 2, 1}) bytes += std::string{char(4 << 3), index};
    KsProtoBuf::Mesh read;
    ASSERT_TRUE(read.ParseFromString(bytes));
    ASSERT_EQ(read.indices_size(), 3);
    EXPECT_EQ(read.indices(1), 2u);
}

// Writes each loaded object back into a new message in the container's order, so a lost field or a
// changed order shows up as a difference in the bytes.
TEST_F(P3dFileTest, TheSampleWriterReadsBackObjectForObject) {
    const KsProtoBuf::P3dFile written = makemodel::MakeColumnModel();
    const std::string path = Write("column.p3d", written.SerializeAsString());
    boost::shared_ptr<TContainerFile> file = boost::static_pointer_cast<TContainerFile>(
        TContainerFile::CreateByExtension(str(path.c_str()), true));
    ASSERT_EQ(file->GetLoadState(), TAsset::kLoaded);
    KsProtoBuf::P3dFile again;
    for (const boost::shared_ptr<TAnimation>& animation : file->GetAnimations())
        animation->WriteMessage(*again.add_animations());
    for (const boost::shared_ptr<TCamera>& camera : file->GetCameras())
        camera->WriteMessage(*again.add_cameras());
    for (const boost::shared_ptr<TMesh>& mesh : file->GetMeshes()) {
        // Skins and plain meshes share one list but belong in different message fields. The check
        // makes the cast below valid and stops the test if a plain mesh turns up.
        ASSERT_TRUE(mesh->IsKindOf(ClassIdOf<TSkinMesh>()));
        static_cast<TSkinMesh&>(*mesh).WriteSkinMessage(*again.add_skins());
    }
    for (const boost::shared_ptr<TModel>& model : file->GetModels()) model->WriteMessage(*again.add_models());
    // No picture lies beside the file here, so the effect comes back without one.
    KsProtoBuf::P3dFile expected = written;
    expected.mutable_models(0)
        ->mutable_mesh_data(0)
        ->mutable_effect()
        ->mutable_basic_effect()
        ->clear_texture();
    EXPECT_EQ(again.SerializeAsString(), expected.SerializeAsString());
    EXPECT_TRUE(file->FindCamera("front"));
    EXPECT_TRUE(file->FindAnimation("bend"));
    EXPECT_TRUE(file->FindModel("column"));
}

namespace {

// Records the thread that loads it, and holds the load until let go.
class WatchedP3dFile : public TP3dFile {
public:
    using TP3dFile::TP3dFile;
    // Reports that a load has begun, then blocks until Open is called and goes on with the real
    // load. The lock is released before that load, so it does not hold up the other methods.
    bool DoLoad() override {
        // Just the first load notes its thread, so a second one could not hide where the first
        // took place.
        if (loads++ == 0) loadThread = std::this_thread::get_id();
        {
            std::unique_lock<std::mutex> lock(mutex);
            entered = true;
            changed.notify_all();
            // Waiting releases the mutex, which lets WaitEntered and Open in. The condition is
            // tested first, so an Open that came earlier is not missed.
            changed.wait(lock, [this] { return open; });
        }
        return TP3dFile::DoLoad();
    }
    // Returns once some thread is inside DoLoad, or at once if that has happened already.
    void WaitEntered() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        // WaitEntered and DoLoad wait on the same condition variable for different flags, so all
        // waiters have to be woken.
        changed.notify_all();
    }

    std::atomic<int> loads{0};
    std::thread::id loadThread;
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex, like open; both go from false to true once and are not reset.
    bool entered = false;
    bool open = false;
};

}  // namespace

TEST(P3dFileThreads, AQueuedContainerLoadsOnTheLoaderWhileAGetterWaits) {
    // Declared outside the block, so the bytes outlive the manager and the container that is read
    // from them.
    const std::string bytes = makemodel::MakeColumnModel().SerializeAsString();
    AddMemoryFile("threads/column.p3d", bytes.data(), bytes.size());
    {
        TAssetManager manager;
        manager.ServiceLoader();
        WatchedP3dFile* raw = new WatchedP3dFile("threads/column.p3d");
        boost::shared_ptr<TAsset> file(raw);
        manager.RegisterAsset("threads/column.p3d", file, false);
        file->QueueLoad(false);
        // Without this wait the getter could come before the loader and load the container itself,
        // and the thread check below would fail.
        raw->WaitEntered();
        // Open has to come from another thread, because the test thread is about to block in
        // GetMeshes until the load is done.
        std::thread opener([raw] { raw->Open(); });
        // The getter waits for the loader's work rather than loading a second time.
        EXPECT_EQ(raw->GetMeshes().size(), 1);
        opener.join();
        EXPECT_EQ(raw->GetLoadState(), TAsset::kLoaded);
        // The load took place on another thread, even though this one asked for the meshes while
        // it was going on.
        EXPECT_NE(raw->loadThread, std::this_thread::get_id());
        EXPECT_TRUE(manager.GetLoader()->IsUsable());
        EXPECT_TRUE(manager.FindAsset("threads/column<column>"));
        // Gives up the test's own reference; raw owns nothing and must not be used after this.
        file.reset();
        manager.ServiceLoader();
    }
    AddMemoryFile("threads/column.p3d", nullptr, 0);
}
