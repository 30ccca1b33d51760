#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <map>
#include <vector>

#include "core/anim/T2dAnimation.h"
#include "core/foundation/TMatrix.h"
#include "core/foundation/str.h"

class TiXmlElement;

namespace KS50 {

class TAsset;

// A named point of a frame, relative to the frame.
struct TAnimFrameAnchor {
    str name;
    int32_t x = 0;
    int32_t y = 0;
};

// One frame of an animated texture: a rectangle of the source image.
struct TAnimFrame {
    // First transform value of a frame drawn without a transform of its own.
    static constexpr float kNoTransform = -10000000.0f;

    str name;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The pivot within the rectangle.
    int32_t regX = 0;
    int32_t regY = 0;
    std::vector<TAnimFrameAnchor> anchors;
    // a, b, c, d, tx, ty: the rows (a, b, 0), (c, d, 0), (tx, ty, 1).
    float transform[6] = {kNoTransform, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float alpha = 1.0f;

    bool HasTransform() const { return transform[0] != kNoTransform; }
    TMat3 GetTransform() const {
        return TMat3(transform[0], transform[1], 0.0f, transform[2], transform[3], 0.0f, transform[4],
                     transform[5], 1.0f);
    }
};

using TTimelineMap = std::map<str, boost::shared_ptr<TKeyFramedAnimation>>;

// What an animation description gives an animated texture. The readers
// update it in place: fields a file does not mention keep their values.
struct TAnimDescription {
    str animationName;
    str source;  // kept, not used for drawing
    str imageName;
    str maskName;
    str script;  // old-script mode only; stored, never run
    int32_t maxFrameWidth = 0;
    int32_t maxFrameHeight = 0;
    // The image's own registration point and size, as the file gives them.
    int32_t imageRegX = 0;
    int32_t imageRegY = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    std::vector<TAnimFrame> frames;
    TTimelineMap timelines;  // by timeline name

    int32_t FrameCount() const { return static_cast<int32_t>(frames.size()); }
};

// The setting "animreadoldscript" (an integer, non-zero = on), read once per
// process: enables ".anm" files and the script of XML descriptions.
bool IsAnimOldScriptMode();

// Reads an XML description (plain or compressed). Clears the timelines first;
// the timelines read get the owner. assetName is the name the messages give.
// False, with a logged message, when the document lacks its sequence, "img" or
// "framelist" node or any "frame"; the frames read so far are kept.
bool ReadXml(const str& fileName, const str& assetName, TAnimDescription& description,
             const boost::weak_ptr<TAsset>& owner, bool oldScript);

// One "timeline" element; the caller stores it and sets its owner.
boost::shared_ptr<TKeyFramedAnimation> ReadTimeline(const TiXmlElement& element);

// Stores under "main" a timeline of 50 ms that shows every frame in order.
void CreateDefaultTimeline(TAnimDescription& description, const boost::weak_ptr<TAsset>& owner);

// Reads an old binary description. Fails silently on a file that does not
// open, a wrong chunk tag, a cut file or a count that the file cannot hold.
// Timelines are kept; without a script chunk the default timeline is added.
bool ReadAnm(const str& fileName, TAnimDescription& description, const boost::weak_ptr<TAsset>& owner);

}  // namespace KS50
