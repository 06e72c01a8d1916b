// Code page 437 characters the screens draw with, by name.
#pragma once

inline constexpr char kBoxTopLeft = '\xC9';      // ╔
inline constexpr char kBoxTopRight = '\xBB';     // ╗
inline constexpr char kBoxBottomLeft = '\xC8';   // ╚
inline constexpr char kBoxBottomRight = '\xBC';  // ╝
inline constexpr char kBoxVertical = '\xBA';     // ║
inline constexpr char kBoxHorizontal = '\xCD';   // ═
inline constexpr char kLightShade = '\xB0';      // ░
inline constexpr char kDarkShade = '\xB2';       // ▓
