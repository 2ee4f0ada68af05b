// TskGridWnd: the edit-family adapter of grids, the component layer's and other vendors', whose
// colours it reaches by published property names (FixedColor, TitleFont.Color, GridLineColor,
// SelectionColor, ControlLook.FixedGradientFrom ...): those a grid publishes take the skin's colours
// while the adapter is attached and are given back afterwards; a grid that publishes none keeps its
// colours. A data-aware grid (one with a published "DataSource") dragged by its vertical thumb gets
// the track position as its scroll position; taken off the skin, a grid makes its scroll bars again. TskGridEhWnd adds another vendor's grid colours (row
// colours, grid line colours, the row detail panel's) and, on Windows before 6 with visual styles on,
// takes the 3-D look of its fixed cells ("dghFixed3D" in "OptionsEh") away while skinned.
#pragma once
#include <array>
#include "skin/adapters/skSBEditWnd.h"

class TskGridWnd : public TskEditWnd {
 public:
  using TskEditWnd::TskEditWnd;
  void SaveStdLook() override;
  void RestoreStdLook() override;
  void SetSkinParams() override;
  void AnswerMessage(TskMessageReply& reply) override;
  bool DropsTheme() const override { return false; }

  // The rows of the colour table: the path of each colour property the adapter looks for.
  static constexpr size_t kColorCount = 20;
  static const std::array<const char*, kColorCount> ColorPaths;

 private:
  // After the skin's removal by the own manager: a grid publishing "ScrollBars" makes its bars again.
  void RemakeScrollBarsWithoutSkin(const TskSkinRequest& request);
  // The rows of the message tables (AnswerMessage). A reply named inherited has TskEditWnd's handling as its
  // default.
  void OnEraseBkgnd(TskMessageReply& reply);
  bool OnVScroll(const TskScroll& scroll);
  void AfterPaint();
  void AfterPosChanged();
  // The colour each present property had before skinning; -1 while absent.
  std::array<Integer, kColorCount> saved_{};
};

class TskGridEhWnd : public TskGridWnd {
 public:
  using TskGridWnd::TskGridWnd;
  void SaveStdLook() override;
  void RestoreStdLook() override;
  void SetSkinParams() override;
  void AnswerMessage(TskMessageReply& reply) override;

  static constexpr size_t kEhColorCount = 7;
  static const std::array<const char*, kEhColorCount> EhColorPaths;

 private:
  void AfterParentNotify(const TskParentNotify& notify);
  std::array<Integer, kEhColorCount> savedEh_{};
  // "dghFixed3D" before skinning: 1 or 0 where the adapter takes it away, -1 where it leaves it alone.
  Integer savedFixed3D_ = -1;
};
