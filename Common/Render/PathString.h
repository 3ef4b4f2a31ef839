#pragma once
// SVG path text: TSVGPathStringParser reads path data and point lists into
// any path sink; TSVGPathDataString is a sink that records what it receives
// as path text.

#include <string>
#include <string_view>

#include "Common/Core/StringParser.h"
#include "Common/Render/PathData.h"

namespace vekt {

class TSVGPathStringParser : public TSVGStringParser {
 public:
  explicit TSVGPathStringParser(std::string_view aValue);
  // Every point read is transformed by aMatrix before it reaches the sink;
  // arcs are converted to cubics first, so they follow any affine matrix.
  TSVGPathStringParser(std::string_view aValue, const TSVGMatrix& aMatrix);

  // Reads the whole text as path data; true when the last subpath was
  // closed. BeginFigure and EndFigure bracket the reading, also when it
  // raises; what reached the sink before an error stays there.
  bool ParsePath(ISVGPathDataSink& aSink);
  // Reads one subpath; aLastPoint is the current point carried between
  // subpaths. True when the subpath was closed.
  bool ParsePath(ISVGPathDataSink& aSink, TSVGPoint& aLastPoint);
  // Reads a point list: a move, lines, then ClosePath(aClose).
  void ParsePolygon(ISVGPathDataSink& aSink, bool aClose);

  using TSVGStringParser::ReadPoint;
  // Two numbers separated by comma-whitespace; raises when one is missing.
  TSVGPoint ReadPoint();
  // An arc flag: the next decimal digit, anything before it skipped; 0 is
  // false, any other digit (and the end of the text) true.
  bool ReadArcFlag();

  // Always raises ESvgParserException "Error parsing pathstring, ...".
  void RaiseError(const std::string& aErrorText) override;

 private:
  class TSinkScope;

  // Reads the draw-to commands of a subpath from the current point
  // aLastPoint; true when a closepath ended them.
  bool ReadDrawTo(TSVGPoint& aLastPoint);
  void SendMoveTo(const TSVGPoint& aP);
  void SendLineTo(const TSVGPoint& aP);
  void SendCurveTo(const TSVGPoint& aCP1, const TSVGPoint& aCP2, const TSVGPoint& aP2);
  void SendQuadCurve(const TSVGPoint& aP1, const TSVGPoint& aCP, const TSVGPoint& aP2);
  void SendArc(const TSVGPoint& aP1, const TSVGPoint& aRadius, double aAngle, bool aLargeFlag, bool aSweepFlag,
               const TSVGPoint& aP2);
  TSVGPoint Map(const TSVGPoint& aP) const { return FTransform ? TSVGMatrix::Multiply(aP, FMatrix) : aP; }

  TSVGMatrix FMatrix = TSVGMatrix::CreateIdentity();
  bool FTransform = false;
  ISVGPathDataSink* FSink = nullptr;
  // The previous subpath ended with a closepath: a draw-to command that
  // follows directly starts a new subpath at the closed one's start.
  bool FPrevClosed = false;
};

class TSVGPathDataString : public TSVGPathData, public virtual ISVGPathDataString {
 public:
  TSVGPathDataString();
  ~TSVGPathDataString() override;

  void MoveTo(const TSVGPoint& aP) override;
  void LineTo(const TSVGPoint& aP) override;
  void CurveTo(const TSVGPoint& aCP1, const TSVGPoint& aCP2, const TSVGPoint& aP2) override;
  // Writes "Z" for a closed figure; an open end writes nothing.
  void ClosePath(bool aClosed) override;

  uint32_t GetCount() override;
  bool GetIsClosed() override;
  TSVGStringParser& GetData() override;
  std::string GetSVGPathString() override;
  void Clear() override;
  void Assign(IInterface* Source) override;
  void AssignTransform(IInterface* Source, const TSVGMatrix& aMatrix) override;
  RefPtr<ISVGPathData> CreateCopy() override;
  RefPtr<TSVGPathData> CreatePathData() override;
  RefPtr<TSVGPathData> CreatePathData(const TSVGMatrix& aMatrix) override;
  RefPtr<ISVGPathDataIterator> CreateIterator() override;
  void AddPathData(ISVGPathData* aPathData) override;
  void AddPathData(ISVGPathData* aPathData, const TSVGMatrix& aMatrix) override;
  void ApplyMatrix(const TSVGMatrix& aMatrix) override;
  TSVGRect GetBounds() override;
  TSVGRect GetBounds(const TSVGMatrix& aMatrix) override;

 private:
  // "x,y" with three decimals.
  void WritePoint(const TSVGPoint& aP);

  TSVGStringParser FData;
  char FLastCmd = 0;
  uint32_t FCount = 0;
  bool FClosed = false;
};

}  // namespace vekt
