#pragma once
// Easing curves for tweens: the standard Penner curves (computed by tweeny's easing functions).
namespace hf {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBounce, OutBounce, InOutBounce,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
};

// What a tween uses when it names no curve.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Progress 0..1 through the curve for time 0..1 (clamped); 0 at 0 and 1 at 1 for every curve.
float evaluate(Ease ease, float t);

}  // namespace hf
