// Fills a template of positional marks %1% .. %9% with plain string building.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

// Each %N% becomes the N-th value; values are copied, never parsed, and any
// other text of the template (a lone %, a mark beyond the values) stays.
std::string fill_positional(std::string_view tmpl, std::initializer_list<std::string_view> values);
