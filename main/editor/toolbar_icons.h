// The pictures of the toolbar, as SVG shapes in a square of 24 units.

#pragma once

#include <string_view>

namespace qv::icons {

// Each string holds bare shapes without an svg element, so whoever draws them has to supply that
// and its square. Outlines sit on half units: a stroke one unit wide at 4.5 covers 4 to 5 exactly
// and stays sharp at 24 pixels. Later shapes paint over earlier ones, so the badge must follow the
// page.
inline constexpr std::string_view kNew = R"(
  <path d="M4.5 2.5h9l5 5v13h-14z" fill="#fff" stroke="#55677e" stroke-linejoin="round"/>
  <path d="M13.5 2.5v5h5" fill="#dde5ef" stroke="#55677e" stroke-linejoin="round"/>
  <circle cx="17.5" cy="17.5" r="5" fill="#3a9a4e"/>
  <path d="M17.5 14.5v6m-3-3h6" stroke="#fff" stroke-width="1.7"/>)";

// The front flap ends at the same two lower corners as the back, (2.5, 19.5) and (19.5, 19.5).
// Move them together.
inline constexpr std::string_view kOpen = R"(
  <path d="M2.5 4.5h7l2 2.5h8v12.5h-17z" fill="#e0b04a" stroke="#a87f24" stroke-linejoin="round"/>
  <path d="M5.5 10.5h17l-3 9h-17z" fill="#f9dc94" stroke="#a87f24" stroke-linejoin="round"/>)";

inline constexpr std::string_view kSave = R"(
  <path d="M3.5 3.5h14l3 3v14h-17z" fill="#2f6db5" stroke="#1f4c80" stroke-linejoin="round"/>
  <path d="M7 4h9v5h-9z" fill="#dde5ef"/>
  <path d="M13 5h2v3h-2z" fill="#1f4c80"/>
  <path d="M6 12h12v8h-12z" fill="#fff"/>
  <path d="M8 14.5h8m-8 3h8" stroke="#8fa3bb"/>)";

// SVG fills shapes with black by default, so the rings need the group's fill of none. The straight
// blades enclose nothing and can do without.
inline constexpr std::string_view kCut = R"(
  <path d="M7 3l8 13M17 3l-8 13" stroke="#55677e" stroke-width="1.8" stroke-linecap="round"/>
  <g fill="none" stroke="#2f6db5" stroke-width="1.8">
    <circle cx="7" cy="18" r="2.9"/><circle cx="17" cy="18" r="2.9"/>
  </g>)";

// Each "m-6 3" takes the pen back to x = 12, three units lower, for the next line of text.
inline constexpr std::string_view kCopy = R"(
  <rect x="3.5" y="2.5" width="11" height="14" rx="1" fill="#dde5ef" stroke="#55677e"/>
  <rect x="9.5" y="7.5" width="11" height="14" rx="1" fill="#fff" stroke="#55677e"/>
  <path d="M12 11.5h6m-6 3h6m-6 3h4" stroke="#2f6db5"/>)";

inline constexpr std::string_view kPaste = R"(
  <rect x="3.5" y="4.5" width="14" height="16" rx="1.5" fill="#e0b04a" stroke="#a87f24"/>
  <rect x="7.5" y="2.5" width="6" height="4" rx="1" fill="#dde5ef" stroke="#55677e"/>
  <rect x="10.5" y="9.5" width="11" height="13" rx="1" fill="#fff" stroke="#55677e"/>
  <path d="M13 13.5h6m-6 3h6m-6 3h4" stroke="#2f6db5"/>)";

inline constexpr std::string_view kRun = R"(
  <path d="M6.5 3.5l14 8.5-14 8.5z" fill="#3a9a4e" stroke="#26703a" stroke-linejoin="round"/>)";

inline constexpr std::string_view kStop = R"(
  <rect x="4.5" y="4.5" width="15" height="15" rx="2" fill="#d1493f" stroke="#9c2f27"/>)";

// The hook ends at (12, 14.2), and its round cap reaches 15.2. The dot starts at 16.25, which
// keeps the two apart.
inline constexpr std::string_view kHelp = R"(
  <circle cx="12" cy="12" r="9.5" fill="#2f6db5" stroke="#1f4c80"/>
  <path d="M9 9.5a3 3 0 1 1 4.6 2.5c-1.1.7-1.6 1.1-1.6 2.2" fill="none" stroke="#fff"
        stroke-width="2" stroke-linecap="round"/>
  <circle cx="12" cy="17.5" r="1.25" fill="#fff"/>)";

}  // namespace qv::icons
