#pragma once
// The toolkit-neutral half of the standard controls, shared by the desktop
// and the cross-platform widget sets so neither keeps a copy:
//
// - TTextEditModel (TextEditModel.h): the text of an edit or a memo with a
//   caret and a selection: insert (replacing the selection), backspace,
//   delete, caret moves by character, line start/end and line up/down,
//   hit testing through a measuring callback, and the first visible line
//   and horizontal offset that keep the caret in view.
// - TGridGeometry (GridGeometry.h): column widths and row heights of a grid
//   with fixed rows and columns, scrolling by top row and left column,
//   cell rectangles, hit testing and row moves.
// - TListScroll (ListScroll.h): a list of equally high rows with an item
//   index and a top index: hit testing, scrolling into view, and the key
//   moves of a list box.
// - Painters (Painters.h): plain cairo drawing of button faces, check boxes,
//   radio buttons, sunken frames, group frames, list rows, grid cells, tabs,
//   drop-down arrows, ellipsis buttons and carets, in one light theme.
//
// Text itself is drawn and measured by each widget set's canvas: the models
// take measurements as numbers or through callbacks. Coordinates are double
// so that one geometry serves integer and single-precision widget sets.

#include "platform/widgets/GridGeometry.h"
#include "platform/widgets/ListScroll.h"
#include "platform/widgets/Painters.h"
#include "platform/widgets/TextEditModel.h"
