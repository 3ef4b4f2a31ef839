#pragma once
// Plain painters of the standard controls' parts on a cairo context, in one
// light theme. They draw shapes only: captions and cell texts are drawn by
// the widget set's canvas over them. Rectangles are in the context's user
// space; each painter saves and restores the context's state.

#include "platform/widgets/GridGeometry.h"

typedef struct _cairo cairo_t;

namespace vekt::platform::widgets {

struct TWidgetColor {
  double R = 0, G = 0, B = 0, A = 1;
};

struct TWidgetTheme {
  TWidgetColor Face{0.94, 0.94, 0.94};
  TWidgetColor FacePressed{0.80, 0.85, 0.92};
  TWidgetColor Border{0.48, 0.48, 0.48};
  TWidgetColor BorderDisabled{0.75, 0.75, 0.75};
  TWidgetColor Focus{0.00, 0.47, 0.84};
  TWidgetColor Window{1, 1, 1};
  TWidgetColor WindowDisabled{0.96, 0.96, 0.96};
  TWidgetColor Text{0, 0, 0};
  TWidgetColor TextDisabled{0.55, 0.55, 0.55};
  TWidgetColor Selection{0.00, 0.47, 0.84};
  TWidgetColor SelectionInactive{0.80, 0.80, 0.80};
  TWidgetColor SelectionText{1, 1, 1};
  TWidgetColor FixedCell{0.90, 0.90, 0.90};
  TWidgetColor GridLine{0.78, 0.78, 0.78};
  TWidgetColor Mark{0.10, 0.10, 0.10};
};

// The one theme both widget sets paint with.
const TWidgetTheme& DefaultTheme();

struct TFaceState {
  bool Enabled = true;
  bool Pressed = false;
  bool Focused = false;
};

void FillWidgetRect(cairo_t* aContext, const TWidgetRect& aRect, const TWidgetColor& aColor);
// A push button's face: raised, or sunk while pressed; a focus frame inside.
void PaintButtonFace(cairo_t* aContext, const TWidgetRect& aRect, const TFaceState& aState,
                     const TWidgetTheme& aTheme = DefaultTheme());
// A check box's square with its check mark.
void PaintCheckBox(cairo_t* aContext, const TWidgetRect& aBox, bool aChecked, bool aEnabled,
                   const TWidgetTheme& aTheme = DefaultTheme());
// A radio button's circle with its dot.
void PaintRadioButton(cairo_t* aContext, const TWidgetRect& aBox, bool aChecked, bool aEnabled,
                      const TWidgetTheme& aTheme = DefaultTheme());
// The sunken field of an edit, memo, list or combo box: window colour and
// a frame (the focus colour while focused).
void PaintField(cairo_t* aContext, const TWidgetRect& aRect, const TFaceState& aState,
                const TWidgetTheme& aTheme = DefaultTheme());
// A group box's frame, open at the top for its caption from aCaptionX
// (relative to the rectangle) aCaptionWidth wide; aCaptionHeight is the
// caption's height, the frame's top line runs through its middle.
void PaintGroupFrame(cairo_t* aContext, const TWidgetRect& aRect, double aCaptionX, double aCaptionWidth,
                     double aCaptionHeight, const TWidgetTheme& aTheme = DefaultTheme());
// A list row's background: the selection colour when selected (grey when
// the list has no focus), else the window colour.
void PaintListRow(cairo_t* aContext, const TWidgetRect& aRect, bool aSelected, bool aFocused,
                  const TWidgetTheme& aTheme = DefaultTheme());
// A grid cell: fixed cells in the header colour, selected ones in the
// selection colour, with the grid lines to its right and below.
void PaintGridCell(cairo_t* aContext, const TWidgetRect& aRect, bool aFixed, bool aSelected, double aLineWidth,
                   const TWidgetTheme& aTheme = DefaultTheme());
// A page control's tab: the active one joins the page below it.
void PaintTab(cairo_t* aContext, const TWidgetRect& aRect, bool aActive, const TWidgetTheme& aTheme = DefaultTheme());
// The frame of a page control's page area below its tabs.
void PaintPageFrame(cairo_t* aContext, const TWidgetRect& aRect, const TWidgetTheme& aTheme = DefaultTheme());
// A combo box's drop-down button with its arrow.
void PaintDropDownButton(cairo_t* aContext, const TWidgetRect& aRect, const TFaceState& aState,
                         const TWidgetTheme& aTheme = DefaultTheme());
// A small button with three dots (the ellipsis of a value list row).
void PaintEllipsisButton(cairo_t* aContext, const TWidgetRect& aRect, const TFaceState& aState,
                         const TWidgetTheme& aTheme = DefaultTheme());
// A text caret: a one-unit line aHeight high from (aX, aY).
void PaintCaret(cairo_t* aContext, double aX, double aY, double aHeight, const TWidgetTheme& aTheme = DefaultTheme());

}  // namespace vekt::platform::widgets
