#pragma once
// Records which object caches were rendered under which parent cache during
// one paint, and writes the result as a small SVG document that draws the
// render tree as boxes joined by lines, growing from left to right.
//
// Nodes hold their caches as plain, uncounted pointers: the diagram never
// keeps the render tree alive, and the caches are only compared by identity,
// never called.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vekt {

struct ISVGObjectCache;

class TSVGSchemaWriter {
 public:
  class TSchemaNode {
   public:
    TSchemaNode(TSchemaNode* aParent, ISVGObjectCache* aCache, const std::string& aCaption,
                const std::string& aInfo);
    // Frees the subtree without recursing, so a very deep tree cannot
    // exhaust the stack.
    ~TSchemaNode();
    TSchemaNode(const TSchemaNode&) = delete;
    TSchemaNode& operator=(const TSchemaNode&) = delete;

    // This node when its cache is aCache (by identity; two null caches
    // match), otherwise the first match among its descendants, depth first
    // in order; null when nothing matches.
    TSchemaNode* Find(ISVGObjectCache* aCache);
    // The number of leaves below this node (1 for a leaf); stored in
    // FWidth of this node and of every descendant.
    int32_t CalcWidth();
    TSchemaNode* AddChild(ISVGObjectCache* aCache, const std::string& aCaption,
                          const std::string& aInfo);

    ISVGObjectCache* GetCache() const { return FWCache; }
    TSchemaNode* GetParent() const { return FParent; }
    int32_t GetIndex() const { return FIndex; }
    const std::vector<std::unique_ptr<TSchemaNode>>& GetChildren() const { return FChildren; }
    const std::string& GetCaption() const { return FCaption; }
    const std::string& GetInfo() const { return FInfo; }
    int32_t GetWidth() const { return FWidth; }

   private:
    ISVGObjectCache* FWCache = nullptr;
    TSchemaNode* FParent = nullptr;
    int32_t FIndex = 0;
    std::vector<std::unique_ptr<TSchemaNode>> FChildren;
    std::string FCaption;
    std::string FInfo;
    int32_t FWidth = 1;
  };

  TSVGSchemaWriter() = default;
  ~TSVGSchemaWriter() = default;
  TSVGSchemaWriter(const TSVGSchemaWriter&) = delete;
  TSVGSchemaWriter& operator=(const TSVGSchemaWriter&) = delete;

  void Clear();
  // Appends a node for aCache below the node of aParentCache, or below the
  // root node ("Root") when no node has that cache. The root node is
  // created by the first call.
  void AddNode(ISVGObjectCache* aParentCache, ISVGObjectCache* aCache,
               const std::string& aCaption, const std::string& aInfo);
  // The node whose cache is aParentCache (the root node for a null cache);
  // null without a root node or when no node has that cache. A cache added
  // more than once answers with its first node. Looked up by index, so a
  // paint of many elements does not search the tree once per element.
  TSchemaNode* FindParent(ISVGObjectCache* aParentCache);
  TSchemaNode* GetRoot() const { return FRoot.get(); }
  // The diagram as SVG text; empty when no node was added. Captions and
  // information texts are escaped, so the result is always well-formed.
  std::string AsString();

 private:
  std::unique_ptr<TSchemaNode> FRoot;
  std::unordered_map<const ISVGObjectCache*, TSchemaNode*> FNodes;
};

}  // namespace vekt
