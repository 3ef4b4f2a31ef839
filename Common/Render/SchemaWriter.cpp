/*
 * Collects a tree of render caches and lays it out as SVG text. AddNode finds the parent through
 * an index from cache to node, while the tree under FRoot owns the nodes. AsString first computes
 * leaf counts with CalcWidth, then walks the tree, using depth for the column and the leaf
 * position for the row. The tree walks use explicit stacks instead of recursion, so depth is not
 * limited by the call stack.
 */
#include "Common/Render/SchemaWriter.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/Format.h"

namespace vekt {

using platform::rtl::Format;

namespace {

// A 200 wide box in a 220 column leaves 20 for the connecting line; a 20 high box in a 40 row
// leaves 20 between leaves.
constexpr double kColumnSpacing = 220.0;
constexpr double kRowSpacing = 40.0;
constexpr double kBoxWidth = 200.0;
constexpr double kBoxHeight = 20.0;
constexpr const char* kLineBreak = "\r\n";

// Captions are element names, ids and free information texts: markup
// characters in them must not break the diagram document.
std::string EscapeText(const std::string& aText) {
  std::string result;
  result.reserve(aText.size());
  for (char c : aText) {
    // Each input character is looked at once, so the ampersand of an inserted entity is not
    // escaped again. Quotes stay as they are because the text is placed in element content, not in
    // an attribute.
    switch (c) {
      case '&': result += "&amp;"; break;
      case '<': result += "&lt;"; break;
      case '>': result += "&gt;"; break;
      default: result += c; break;
    }
  }
  return result;
}

// Centres a box on the leaf rows it spans. With width 3 and first leaf 2 the top is 60 + 80 = 140,
// level with the middle one of its leaves at 100, 140 and 180.
double BoxTop(int32_t aWidth, int32_t aLeafStart) {
  return kRowSpacing * aWidth / 2 + kRowSpacing * aLeafStart;
}

}  // namespace

TSVGSchemaWriter::TSchemaNode::TSchemaNode(TSchemaNode* aParent, ISVGObjectCache* aCache,
                                           const std::string& aCaption,
                                           const std::string& aInfo)
    : FWCache(aCache), FParent(aParent), FCaption(aCaption), FInfo(aInfo) {}

TSVGSchemaWriter::TSchemaNode::~TSchemaNode() {
  std::vector<std::unique_ptr<TSchemaNode>> pending = std::move(FChildren);
  while (!pending.empty()) {
    std::unique_ptr<TSchemaNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->FChildren) pending.push_back(std::move(child));
    // The moved-from entries are null but still in the vector. Without this clear, the node's own
    // destructor would collect them and dereference a null pointer.
    node->FChildren.clear();
  }
}

TSVGSchemaWriter::TSchemaNode* TSVGSchemaWriter::TSchemaNode::Find(ISVGObjectCache* aCache) {
  std::vector<TSchemaNode*> stack{this};
  while (!stack.empty()) {
    TSchemaNode* node = stack.back();
    stack.pop_back();
    if (node->FWCache == aCache) return node;
    // Pushed in reverse, so that the first child is popped and searched first.
    for (auto it = node->FChildren.rbegin(); it != node->FChildren.rend(); ++it)
      stack.push_back(it->get());
  }
  return nullptr;
}

int32_t TSVGSchemaWriter::TSchemaNode::CalcWidth() {
  // Post-order without recursion: a node's width is summed once all its
  // children have theirs.
  std::vector<std::pair<TSchemaNode*, bool>> stack{{this, false}};
  while (!stack.empty()) {
    auto [node, childrenDone] = stack.back();
    stack.pop_back();
    if (node->FChildren.empty()) {
      node->FWidth = 1;
    } else if (childrenDone) {
      int32_t width = 0;
      for (const auto& child : node->FChildren) width += child->FWidth;
      node->FWidth = width;
    } else {
      // The node goes back below its children on the stack and is therefore popped again only
      // after their widths are set. A leaf beside a child with three leaves gives 1 + 3 = 4.
      stack.emplace_back(node, true);
      for (const auto& child : node->FChildren) stack.emplace_back(child.get(), false);
    }
  }
  return FWidth;
}

TSVGSchemaWriter::TSchemaNode* TSVGSchemaWriter::TSchemaNode::AddChild(
    ISVGObjectCache* aCache, const std::string& aCaption, const std::string& aInfo) {
  auto child = std::make_unique<TSchemaNode>(this, aCache, aCaption, aInfo);
  child->FIndex = static_cast<int32_t>(FChildren.size());
  FChildren.push_back(std::move(child));
  // The node is held by its own unique_ptr, so this pointer stays valid when the vector grows.
  return FChildren.back().get();
}

void TSVGSchemaWriter::Clear() {
  // The index points into the tree without owning it, so both must be emptied together; otherwise
  // lookups would return freed nodes.
  FNodes.clear();
  FRoot.reset();
}

void TSVGSchemaWriter::AddNode(ISVGObjectCache* aParentCache, ISVGObjectCache* aCache,
                               const std::string& aCaption, const std::string& aInfo) {
  if (!FRoot) FRoot = std::make_unique<TSchemaNode>(nullptr, nullptr, "Root", "");
  TSchemaNode* parent = FindParent(aParentCache);
  if (!parent) parent = FRoot.get();
  TSchemaNode* node = parent->AddChild(aCache, aCaption, aInfo);
  // try_emplace keeps an existing entry, so a repeated cache still gets a new box, but later
  // children attach to its first node. Nodes without a cache are not indexed and cannot be found
  // as parents.
  if (aCache) FNodes.try_emplace(aCache, node);
}

TSVGSchemaWriter::TSchemaNode* TSVGSchemaWriter::FindParent(ISVGObjectCache* aParentCache) {
  if (!FRoot) return nullptr;
  if (!aParentCache) return FRoot.get();
  auto it = FNodes.find(aParentCache);
  return it == FNodes.end() ? nullptr : it->second;
}

std::string TSVGSchemaWriter::AsString() {
  if (!FRoot) return "";
  // Must run before the layout, which reads the stored widths; a node added since the last run
  // still has its default width of 1 and its ancestors are out of date.
  const int32_t leaves = FRoot->CalcWidth();

  struct TFrame {
    const TSchemaNode* Node;
    int32_t Depth;
    int32_t LeafStart;
    int32_t ParentLeafStart;
  };
  std::string group = "<g fill=\"none\" stroke=\"black\" font-size=\"24\">";
  int32_t maxDepth = 0;
  std::vector<TFrame> stack{{FRoot.get(), 0, 0, 0}};
  while (!stack.empty()) {
    const TFrame frame = stack.back();
    stack.pop_back();
    const TSchemaNode* node = frame.Node;
    maxDepth = std::max(maxDepth, frame.Depth);
    const double x = frame.Depth * kColumnSpacing;
    const double y = BoxTop(node->GetWidth(), frame.LeafStart);

    // Joins the middle of the parent's right edge to the middle of this box's left edge. At depth
    // 1 the line runs from x = 200 to x = 220; the root has no parent and gets no line.
    if (const TSchemaNode* parent = node->GetParent()) {
      const double parentTop = BoxTop(parent->GetWidth(), frame.ParentLeafStart);
      group += Format("<line x1=\"%3.1f\" y1=\"%3.1f\" x2=\"%3.1f\" y2=\"%3.1f\" />",
                      {(frame.Depth - 1) * kColumnSpacing + kBoxWidth,
                       parentTop + kBoxHeight / 2, x, y + kBoxHeight / 2});
      group += kLineBreak;
    }
    group += Format("<text x=\"%3.1f\" y=\"%3.1f\" text-anchor=\"middle\" dy=\"0.65em\">",
                    {x + kBoxWidth / 2, y});
    group += EscapeText(node->GetCaption() + " " + node->GetInfo());
    group += "</text>";
    group += Format("<rect x=\"%3.1f\" y=\"%3.1f\" width=\"%3.1f\" height=\"%3.1f\" />",
                    {x, y, kBoxWidth, kBoxHeight});
    group += kLineBreak;

    // Starts just past this node's last leaf and steps back, since children are pushed in reverse
    // to be drawn in order. From leaf 2 with child widths 1 and 3 it goes from 6 to 3 for the
    // second child and to 2 for the first.
    int32_t childStart = frame.LeafStart + node->GetWidth();
    const auto& children = node->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      childStart -= (*it)->GetWidth();
      stack.push_back({it->get(), frame.Depth + 1, childStart, frame.LeafStart});
    }
  }
  group += "</g>";

  // A square wide enough for the deepest column and tall enough for every
  // leaf row (a leaf takes 40 of the 220 per leaf).
  const double size = std::max(leaves, maxDepth + 1) * kColumnSpacing;
  std::string result = "<svg version=\"1\" xmlns=\"http://www.w3.org/2000/svg\"";
  result += Format(" width=\"%3.1f\" height=\"%3.1f\" viewBox=\"0 0 %3.1f %3.1f\">",
                   {size, size, size, size});
  result += kLineBreak;
  result += group;
  result += kLineBreak;
  result += "</svg>";
  return result;
}

}  // namespace vekt
