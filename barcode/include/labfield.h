/* The "labfield" edit control of Strikod: a single-line edit in overwrite
   mode with input masks, Code 128 function keys and control-character
   display modes. The library registers the class when it is loaded. */
#ifndef LABFIELD_H
#define LABFIELD_H

#define LABFIELD_CLASS "labfield"

/* Private messages. */
#define LFM_GETMASK 1054            /* wParam most characters (0 all), lParam buffer */
#define LFM_SETMASKEDTEXT 1055      /* wParam global atom of the six mask characters, lParam mask */
#define LFM_SETSYMBOLCODES 1056     /* symbol codes on */
#define LFM_ALLOWFUNCTIONKEYS 1057  /* wParam 1 allows F1-F12, 0 forbids */
#define LFM_UPPERCASEON 1059
#define LFM_UPPERCASEOFF 1060
#define LFM_DIGITSONLYON 1061
#define LFM_DIGITSONLYOFF 1062
#define LFM_SETCONTROLCODEMODE 1063 /* wParam: control codes shown as letters */
#define LFM_SETCONTROLCHARMODE 1064 /* wParam: control codes applied as style codes */

#endif
