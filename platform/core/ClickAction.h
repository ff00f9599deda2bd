// ClickAction: what a button does when it is pressed, written in scene files and
// scripts as "Class.operation" or "Class.operation(ARG)".
//
// The engine calls the operation on the target object's component of that
// class, or, without a target, on the button's own object when it carries the
// class, else on the first active component of the class in the scene.
#pragma once

#include <string>

#include "platform/core/ObjRef.h"

namespace eng {

struct ClickAction {
  std::string text;        // "upgradeController.clickOnButton(2)"
  std::string class_name;  // "upgradeController"
  std::string operation;   // "clickOnButton"
  std::string argument;    // "2" (empty when there is none)
  bool has_argument = false;
  ObjRef target;

  bool empty() const { return text.empty(); }
  // Parses `text`; returns an error message, or an empty string.
  static std::string parse(const std::string& text, ClickAction& out);
};

}  // namespace eng
