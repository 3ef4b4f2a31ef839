#pragma once
// A render context that can clip to the outline of a fill, so that a clip
// path made of one plain shape needs no mask buffer: the pipeline paints
// the clip path between BeginClipRecord and EndClipRecord, where fills are
// kept as outlines (under the current matrix and fill rule) instead of
// being drawn, and then clips drawing on the context to that outline.

#include "Common/Core/IntfRender.h"

namespace vekt {

struct ISVGClipRecording : virtual IInterface {
  // Starts a record; false (and no record) while one is being made or when
  // the context cannot draw.
  virtual bool BeginClipRecord() = 0;
  // Ends the record. aFills is the number of fills recorded, or -1 when
  // anything else was drawn meanwhile (strokes, bitmaps, masks, clears,
  // clip rectangles, mapped pixels), which the context left undone. The
  // result is the outline of the fill when there was exactly one.
  virtual RefPtr<IInterface> EndClipRecord(int& aFills) = 0;
  // Clips all drawing on the context to an outline of its own record until
  // PopClipOutline; false for anything else.
  virtual bool PushClipOutline(IInterface* aOutline) = 0;
  virtual void PopClipOutline() = 0;
};

}  // namespace vekt
