// The free-angle dialog's template and controls.
#pragma once

#define IDC_ROTATION_ANGLE 3500
#define IDC_ROTATION_SPIN 9650
