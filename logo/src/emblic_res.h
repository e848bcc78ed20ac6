// Resource names and numbers of the logo library.
#pragma once

#define kLogoBitmap "LOGO"
#define kReplaceOnText 100
#define kKeyColorText 101
#define kToleranceText 102
