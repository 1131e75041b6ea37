// The texts the login form shows for a failed login's result code: a
// transfer error (libcurl's code, greater than 0) or the account server's
// own code (0 or below). The texts are Chinese as they are shown; they do not
// go through the translation file.
#pragma once

#include <QString>

// CurlErrorText for a code above 0, else AccountErrorText.
QString LoginErrorText(int code);
// The transfer error's text; "未知错误" for a code without one.
QString CurlErrorText(int code);
// The account server's text; "未知错误" for a code without one (0 included).
QString AccountErrorText(int code);
