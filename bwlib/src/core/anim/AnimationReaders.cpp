/*
 * Fills a TAnimDescription from either an XML document or a chunked binary file. Both paths read
 * the image data first, then the frames with their largest width and height, and the timelines
 * last, because a default timeline is made from the frames already stored. XML frames can inherit
 * from the frame before them, while binary frames carry all their values. Results go straight into
 * the caller's description, so a read that fails midway leaves it partly updated.
 */
#include "core/anim/AnimationReaders.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files/TFile.h"
#include "core/files/TiXmlDocument.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"

namespace KS50 {

namespace {

// Used for generated timelines only; a "timeline" element brings its own "frametime".
constexpr int32_t kDefaultFrameTime = 50;
const char* const kMainTimeline = "main";

// TinyXML answers null for an absent attribute; the descriptions treat it as empty text.
str Attr(const TiXmlElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return value ? str(value) : str();
}

// An attribute that is present but empty counts as present here, while code that tests the length
// of Attr's result treats it like an absent one.
bool HasAttr(const TiXmlElement& element, const char* name) { return element.Attribute(name) != nullptr; }

int32_t IntAttr(const TiXmlElement& element, const char* name) { return Attr(element, name).toInt(); }

// Counts direct children only. ReadXml uses the result to turn down an empty frame list before it
// clears the old frames, and to reserve space.
int CountChildren(const TiXmlElement& parent, const char* name) {
    int count = 0;
    for (const TiXmlElement* e = parent.FirstChildElement(name); e; e = e->NextSiblingElement(name)) ++count;
    return count;
}

// Up to six blank-separated numbers, in order; values not given keep theirs.
void ParseTransform(const char* text, float (&transform)[6]) {
    // strtof skips leading blanks and leaves end at text when it finds no number, which ends the
    // loop. "2 0 0 2" sets the first four values and leaves tx and ty alone; "2,0" sets only the
    // first, since the comma stops the second.
    for (float& value : transform) {
        char* end = nullptr;
        const float number = std::strtof(text, &end);
        if (end == text) return;
        value = number;
        text = end;
    }
}

// The pivot and the transform carry over from the previous frame when the element leaves them out,
// and so pass down a whole run of frames. The rectangle, name, alpha and anchors do not: they come
// from this element alone.
TAnimFrame ReadXmlFrame(const TiXmlElement& element, const TAnimFrame* previous) {
    TAnimFrame frame;
    frame.x = IntAttr(element, "x");
    frame.y = IntAttr(element, "y");
    frame.width = IntAttr(element, "w");
    frame.height = IntAttr(element, "h");
    frame.name = Attr(element, "name");

    // Missing or empty alpha means fully opaque, whatever the previous frame had.
    const str alpha = Attr(element, "alpha");
    frame.alpha = alpha.byteLength() > 0 ? alpha.toFloat() : 1.0f;

    // "regx" decides for the pair: when it is there, both coordinates are read from this element
    // and nothing is inherited.
    if (HasAttr(element, "regx")) {
        frame.regX = IntAttr(element, "regx");
        frame.regY = IntAttr(element, "regy");
    } else if (previous) {
        frame.regX = previous->regX;
        frame.regY = previous->regY;
    }

    // An empty "xform" still takes this branch. It parses no number, so the frame keeps
    // kNoTransform, and a run of inherited transforms ends here.
    if (const char* xform = element.Attribute("xform")) {
        ParseTransform(xform, frame.transform);
    } else if (previous) {
        std::memcpy(frame.transform, previous->transform, sizeof(frame.transform));
    }

    for (const TiXmlElement* a = element.FirstChildElement("anchor"); a;
         a = a->NextSiblingElement("anchor")) {
        TAnimFrameAnchor anchor;
        anchor.name = Attr(*a, "name");
        anchor.x = IntAttr(*a, "x");
        anchor.y = IntAttr(*a, "y");
        frame.anchors.push_back(anchor);
    }
    return frame;
}

// Width and height grow separately, so the result need not be the size of any one frame: 10 by 40
// and 30 by 20 give 30 by 40. Callers reset both to 0 before the first frame.
void GrowLargestFrame(TAnimDescription& description, const TAnimFrame& frame) {
    if (frame.width > description.maxFrameWidth) description.maxFrameWidth = frame.width;
    if (frame.height > description.maxFrameHeight) description.maxFrameHeight = frame.height;
}

// Little-endian fields of an ".anm" file. Every count and string length is
// checked against the bytes left before anything is allocated for it.
class TAnmStream {
public:
    // Holds a reference, so the file must stay open while the stream is in use. The length is
    // taken once, here.
    explicit TAnmStream(TFile& file) : mFile(file), mLength(file.GetLength()) {}

    bool Int(int32_t& value) { return ReadBinary(mFile, value); }
    bool Float(float& value) { return ReadBinary(mFile, value); }

    // The four bytes are consumed even when they do not match, so a caller cannot try a second tag
    // at the same place.
    bool Tag(const char* expected) {
        char tag[4];
        return mFile.Read(tag, 4) == 4 && std::memcmp(tag, expected, 4) == 0;
    }

    // A length of 0 or less is the empty string.
    bool String(str& out) {
        int32_t length = 0;
        if (!Int(length)) return false;
        if (length <= 0) {
            out = str();
            return true;
        }
        if (length > Remaining()) return false;
        std::string bytes(static_cast<size_t>(length), '\0');
        // A short read fails before out is touched.
        if (mFile.Read(&bytes[0], length) != length) return false;
        out = str(bytes.data(), length);
        return true;
    }

    // A count of 0 or less means none; a larger one must fit in the bytes left,
    // each record taking at least recordBytes.
    bool Count(int32_t& count, long recordBytes) {
        // Dividing the bytes left avoids the overflow that count * recordBytes could have. With
        // 100 bytes left and records of 12, a count of 8 passes and 9 fails. A negative count is
        // handed back as it is, so callers test for > 0 before casting it to size_t.
        if (!Int(count)) return false;
        return count <= 0 || count <= Remaining() / recordBytes;
    }

private:
    long Remaining() {
        const long left = mLength - mFile.Tell();
        return left > 0 ? left : 0;
    }

    TFile& mFile;
    long mLength;
};

// Reads in file order, with the pivot ahead of the rectangle. Fields have no markers, so one read
// too many or too few shifts everything after it. Files of version 1 or lower have no alpha, and
// the frame keeps its default of 1.
bool ReadAnmFrame(TAnmStream& in, int32_t version, TAnimFrame& frame) {
    if (!in.Int(frame.regX) || !in.Int(frame.regY)) return false;
    if (!in.Int(frame.x) || !in.Int(frame.y) || !in.Int(frame.width) || !in.Int(frame.height)) return false;
    if (version > 1 && !in.Float(frame.alpha)) return false;
    for (float& value : frame.transform) {
        if (!in.Float(value)) return false;
    }
    if (!in.String(frame.name)) return false;

    int32_t anchorCount = 0;
    // The smallest anchor is x, y and the length of an empty name, 12 bytes.
    if (!in.Count(anchorCount, 3 * 4)) return false;
    if (anchorCount > 0) frame.anchors.reserve(static_cast<size_t>(anchorCount));
    for (int32_t i = 0; i < anchorCount; ++i) {
        TAnimFrameAnchor anchor;
        if (!in.Int(anchor.x) || !in.Int(anchor.y) || !in.String(anchor.name)) return false;
        frame.anchors.push_back(anchor);
    }
    return true;
}

// Chunks are expected in the order ANIM, IMGN, FRMS and then an optional SCRP. The version read at
// the top decides which fields the later chunks hold, so it has to be passed down to the frames.
bool ReadAnmBody(TAnmStream& in, TAnimDescription& description, const boost::weak_ptr<TAsset>& owner) {
    int32_t reserved = 0;
    int32_t version = 0;
    if (!in.Tag("ANIM") || !in.Int(reserved) || !in.Int(version)) return false;
    if (!in.String(description.animationName) || !in.String(description.source)) return false;

    if (!in.Tag("IMGN")) return false;
    if (!in.Int(description.imageRegX) || !in.Int(description.imageRegY) || !in.Int(description.imageWidth) ||
        !in.Int(description.imageHeight))
        return false;
    // Version 1 has four more floats here. They are read only to move past them, so that the image
    // name starts at the right byte.
    if (version == 1) {
        float ignored = 0.0f;
        for (int i = 0; i < 4; ++i) {
            if (!in.Float(ignored)) return false;
        }
    }
    if (!in.String(description.imageName) || !in.String(description.maskName)) return false;

    if (!in.Tag("FRMS")) return false;
    // The old frames go only once the FRMS tag has matched; a failure before that leaves them in
    // place.
    description.frames.clear();
    description.maxFrameWidth = 0;
    description.maxFrameHeight = 0;
    // Rectangle, registration, transform, name length and anchor count, plus the alpha.
    const long frameBytes = (12 + 2 + (version > 1 ? 1 : 0)) * 4;
    int32_t frameCount = 0;
    // The smallest frame takes 14 fields or 56 bytes, and 60 with the alpha. With 600 bytes left,
    // a version 2 file can claim at most 10 frames.
    if (!in.Count(frameCount, frameBytes)) return false;
    if (frameCount > 0) description.frames.reserve(static_cast<size_t>(frameCount));
    for (int32_t i = 0; i < frameCount; ++i) {
        TAnimFrame frame;
        if (!ReadAnmFrame(in, version, frame)) return false;
        GrowLargestFrame(description, frame);
        description.frames.push_back(frame);
    }

    // A file that ends where the script chunk would start has no script either.
    if (in.Tag("SCRP")) return in.String(description.script);
    CreateDefaultTimeline(description, owner);
    return true;
}

}  // namespace

bool IsAnimOldScriptMode() {
    static const bool sOldScript = TPlatform::GetConfig("animreadoldscript").toInt() != 0;
    return sOldScript;
}

// The result has its jumps resolved and its duration computed, but no owner yet. A timeline
// without a name becomes "main".
boost::shared_ptr<TKeyFramedAnimation> ReadTimeline(const TiXmlElement& element) {
    str name = Attr(element, "name");
    if (name.byteLength() == 0) name = kMainTimeline;
    boost::shared_ptr<TKeyFramedAnimation> timeline(
        new TKeyFramedAnimation(name, IntAttr(element, "frametime")));

    for (const TiXmlElement* e = element.FirstChildElement("keyframe"); e;
         e = e->NextSiblingElement("keyframe")) {
        T2dKeyFrame keyFrame;
        const str frame = Attr(*e, "frame");
        if (frame.byteLength() > 0) {
            keyFrame.kind = T2dKeyFrame::kShowFrame;
            // Files count frames from 1.
            const int value = frame.toInt();
            // "1" becomes index 0. INT_MIN is left alone because subtracting 1 from it would
            // overflow a signed int, which is undefined.
            keyFrame.frame = value == INT_MIN ? INT_MIN : value - 1;
        } else {
            keyFrame.kind = T2dKeyFrame::kWait;
        }
        keyFrame.name = Attr(*e, "name");

        static const struct {
            const char* attribute;
            int32_t kind;
            bool resetsFrame;
        } kArguments[] = {
            {"jumpto", T2dKeyFrame::kJump, true},
            {"switchtotimeline", T2dKeyFrame::kSwitchTimeline, true},
            {"lua", T2dKeyFrame::kLua, false},
            {"comment", T2dKeyFrame::kComment, false},
        };
        // The first non-empty attribute in table order wins and replaces the kind set from
        // "frame". A key frame with both "jumpto" and "lua" becomes a jump, and its Lua text is
        // not stored.
        for (const auto& argument : kArguments) {
            const str text = Attr(*e, argument.attribute);
            if (text.byteLength() == 0) continue;
            keyFrame.kind = argument.kind;
            keyFrame.argument = text;
            if (argument.resetsFrame) keyFrame.frame = 0;
            break;
        }

        const str time = Attr(*e, "time");
        if (time.byteLength() == 0)
            keyFrame.time = T2dKeyFrame::kUseFrameTime;
        else if (time == "pause")
            keyFrame.time = T2dKeyFrame::kPause;
        else
            keyFrame.time = time.toInt();

        timeline->GetKeyFrames().push_back(keyFrame);
    }
    // Runs after the loop because a jump may name a key frame that comes later in the list.
    timeline->ResolveJumps();
    return timeline;
}

void CreateDefaultTimeline(TAnimDescription& description, const boost::weak_ptr<TAsset>& owner) {
    boost::shared_ptr<TKeyFramedAnimation> timeline(
        new TKeyFramedAnimation(kMainTimeline, kDefaultFrameTime));
    for (int32_t i = 0; i < description.FrameCount(); ++i) {
        T2dKeyFrame keyFrame;
        keyFrame.kind = T2dKeyFrame::kShowFrame;
        keyFrame.frame = i;
        keyFrame.time = T2dKeyFrame::kUseFrameTime;
        timeline->GetKeyFrames().push_back(keyFrame);
    }
    timeline->RecomputeDuration();
    timeline->SetOwner(owner);
    description.timelines[timeline->GetName()] = timeline;
}

bool ReadXml(const str& fileName, const str& assetName, TAnimDescription& description,
             const boost::weak_ptr<TAsset>& owner, bool oldScript) {
    // Cleared before the document is loaded, so a failed read leaves no timelines from an earlier
    // one.
    description.timelines.clear();

    KS50::TiXmlDocument document;
    // A document that does not parse is not read from its partial tree.
    const bool loaded = document.LoadFileByName(fileName);
    const TiXmlElement* root = loaded ? document.RootElement() : nullptr;
    if (!root) {
        LogLine(str::sprintf("Animation %s does not contain a sequence node", assetName.c_str()));
        return false;
    }
    description.animationName = Attr(*root, "name");
    description.source = Attr(*root, "source");

    const TiXmlElement* image = root->FirstChildElement("img");
    if (!image) {
        LogLine(str::sprintf("Animation %s does not contain an img node", assetName.c_str()));
        return false;
    }
    // Tested first so that an image without these attributes keeps the values already in the
    // description.
    if (HasAttr(*image, "regx")) {
        description.imageRegX = IntAttr(*image, "regx");
        description.imageRegY = IntAttr(*image, "regy");
    }
    if (HasAttr(*image, "w")) description.imageWidth = IntAttr(*image, "w");
    if (HasAttr(*image, "h")) description.imageHeight = IntAttr(*image, "h");
    description.imageName = Attr(*image, "name");
    description.maskName = Attr(*image, "mask");

    const TiXmlElement* frameList = root->FirstChildElement("framelist");
    if (!frameList) {
        LogLine(str::sprintf("Animation %s does not contain a framelist node", assetName.c_str()));
        return false;
    }
    const int frameCount = CountChildren(*frameList, "frame");
    if (frameCount == 0) {
        LogLine(str::sprintf("Animation %s does not contain any frames!", assetName.c_str()));
        return false;
    }
    // All checks that can fail are done by now. Until this point the earlier frames are untouched.
    description.frames.clear();
    description.frames.reserve(static_cast<size_t>(frameCount));
    description.maxFrameWidth = 0;
    description.maxFrameHeight = 0;
    for (const TiXmlElement* e = frameList->FirstChildElement("frame"); e;
         e = e->NextSiblingElement("frame")) {
        // Points into the vector, so it is fetched anew for each frame and used before the next
        // push_back.
        const TAnimFrame* previous = description.frames.empty() ? nullptr : &description.frames.back();
        TAnimFrame frame = ReadXmlFrame(*e, previous);
        GrowLargestFrame(description, frame);
        description.frames.push_back(frame);
    }

    // The default timeline is made only when the document has no "timeline" at all. Of two with
    // the same name, the later one replaces the earlier in the map.
    if (root->FirstChildElement("timeline")) {
        for (const TiXmlElement* e = root->FirstChildElement("timeline"); e;
             e = e->NextSiblingElement("timeline")) {
            boost::shared_ptr<TKeyFramedAnimation> timeline = ReadTimeline(*e);
            timeline->SetOwner(owner);
            description.timelines[timeline->GetName()] = timeline;
        }
    } else {
        CreateDefaultTimeline(description, owner);
    }

    if (oldScript) {
        if (const TiXmlElement* script = root->FirstChildElement("script")) {
            // The attribute takes precedence over the element's text. An element with neither
            // clears the script, while a document without the element leaves the old one.
            const str text = Attr(*script, "luascript");
            if (text.byteLength() > 0) {
                description.script = text;
            } else {
                const char* body = script->GetText();
                description.script = body ? str(body) : str();
            }
        }
    }
    return true;
}

bool ReadAnm(const str& fileName, TAnimDescription& description, const boost::weak_ptr<TAsset>& owner) {
    TFile* file = OpenFile(fileName, kFileRead);
    if (!file) return false;
    TAnmStream in(*file);
    // The body reader has many early returns; keeping it apart brings them all back to the single
    // CloseFile below.
    const bool ok = ReadAnmBody(in, description, owner);
    CloseFile(file);
    return ok;
}

}  // namespace KS50
