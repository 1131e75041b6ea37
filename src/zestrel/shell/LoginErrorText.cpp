/*
 * Maps a login result code to the text shown for it: positive codes index a fixed table of
 * transfer texts, other codes are searched in a short list of account codes, and anything
 * unmatched gets the common unknown text.
 */
#include "shell/LoginErrorText.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char kUnknown[] = "未知错误";

// Transfer error texts by code - 1; null: no text of its own.
constexpr const char* const kCurlTexts[100] = {
    /*   1 */ "错误的协议",
    /*   2 */ "初始化失败",
    /*   3 */ "URL格式不正确",
    /*   4 */ "请求协议错误",
    /*   5 */ "无法解析代理",
    /*   6 */ "无法解析主机地址",
    /*   7 */ "无法连接到主机",
    /*   8 */ "远程服务器不可用",
    /*   9 */ "FTP访问资源错误",
    /*  10 */ "FTP访问被拒绝",
    /*  11 */ "FTP密码错误",
    /*  12 */ "FTP非正常的PASS 回复",
    /*  13 */ "FTP 非正常的的PASV 应答",
    /*  14 */ "FTP非正常的227格式",
    /*  15 */ "FTP 无法连接到主机",
    /*  16 */ nullptr,
    /*  17 */ "FTP无法设定为二进制传输",
    /*  18 */ "文件传输短或大于预期",
    /*  19 */ "不能下载/访问给定的文件",
    /*  20 */ nullptr,
    /*  21 */ "quote 命令从服务器返回错误",
    /*  22 */ "HTTP找不到网页",
    /*  23 */ "cURL 无法向本地文件系统或类似目的写入数据",
    /*  24 */ nullptr,
    /*  25 */ "服务器拒绝了用于FTP 上传的STOR 操作",
    /*  26 */ "各类读取问题",
    /*  27 */ "内存分配请求失败",
    /*  28 */ "到达指定的超时期限条件",
    /*  29 */ nullptr,
    /*  30 */ "FTP PORT 失败。PORT 命令失败",
    /*  31 */ "FTP 无法使用REST 命令",
    /*  32 */ nullptr,
    /*  33 */ "HTTP range错误 range命令不起作用",
    /*  34 */ "HTTP-POST错误;内部POST请求产生错误。",
    /*  35 */ "SSL连接错误.SSL握手失败",
    /*  36 */ "下载无法恢复",
    /*  37 */ "文件权限错误",
    /*  38 */ "LDAP可没有约束力",
    /*  39 */ "LDAP搜索失败",
    /*  40 */ nullptr,
    /*  41 */ "函数没有找到",
    /*  42 */ "中止的回调",
    /*  43 */ "由一个不正确参数调用了功能",
    /*  44 */ nullptr,
    /*  45 */ "指定的外发接口无法使用",
    /*  46 */ nullptr,
    /*  47 */ "过多的重定向",
    /*  48 */ "无法识别选项",
    /*  49 */ "TELNET格式错误",
    /*  50 */ nullptr,
    /*  51 */ "远程服务器的SSL证书",
    /*  52 */ "服务器无任何应答，该情况在此处被认为是一个错误",
    /*  53 */ "找不到SSL加密引擎。",
    /*  54 */ "无法将SSL加密引擎设置为默认",
    /*  55 */ "无法发送网络数据",
    /*  56 */ "在接收网络数据时失败",
    /*  57 */ "",
    /*  58 */ "本地证书有问题",
    /*  59 */ "无法使用指定的SSL密码",
    /*  60 */ "peer证书无法被已知的CA证书验证",
    /*  61 */ "无法辨识的传输编码",
    /*  62 */ "无效的LDAP URL",
    /*  63 */ "超过最大文件尺寸",
    /*  64 */ "要求的FTP 的SSL 水平失败",
    /*  65 */ "发送此数据需要的回卷(rewind)失败",
    /*  66 */ "初始化SSL引擎失败",
    /*  67 */ "用户名、密码或类似的信息未被接受，cURL登录失败",
    /*  68 */ "在TFTP服务器上找不到文件",
    /*  69 */ "TFTP服务器权限有问题",
    /*  70 */ "TFTP服务器磁盘空间不足",
    /*  71 */ "非法的TFTP操作",
    /*  72 */ "未知TFTP传输编号(ID)",
    /*  73 */ "文件已存在(TFTP)",
    /*  74 */ "无此用户(TFTP)",
    /*  75 */ "字符转换失败",
    /*  76 */ "需要字符转换功能",
    /*  77 */ "读SSL证书出现问题(路径&访问权限)",
    /*  78 */ "URL中引用的资源不存在",
    /*  79 */ "SSH会话期间发生一个未知错误",
    /*  80 */ "未能关闭SSL连接",
    /*  81 */ "服务未准备",
    /*  82 */ "无法加载CRL文件，丢失或格式不正确",
    /*  83 */ "签发检查失败",
    /*  84 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  92 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 100 */ "access_key过期",
};

// One row of the account table: a negative server code and the text shown for it.
struct AccountText {
  int code;
  const char* text;
};

// Searched linearly from the front, so row order does not matter and a code listed twice would
// give its first row.
constexpr AccountText kAccountTexts[] = {
    {-1, "应用程序不存在或已被封禁"},
    {-2, "Access key错误"},
    {-3, "API校验密匙错误"},
    {-101, "帐号未登陆"},
    {-102, "帐号被封停"},
    {-103, "积分不足"},
    {-104, "硬币不足"},
    {-105, "验证码错误"},
    {-106, "帐号未激活"},
    {-107, "帐号非正式会员或在适应期"},
    {-108, "应用沒有存取相应功能的权限"},
    {-400, "请求有误"},
    {-403, "权限不足"},
    {-404, "文档不存在"},
    {-500, "服务器内部错误"},
    {-503, "调用速度过快"},
    {-625, "密码错误次数过多"},
    {-626, "用户不存在"},
    {-627, "密码错误"},
    {-628, "密码太弱"},
    {-629, "账号或密码不正确"},
    {-652, "账户不唯一"},
    {-662, "加密后密码已过期"},
};

}  // namespace

// Code 0 goes to the account lookup, which has no row for it, so it shows the unknown text; code 7
// goes to the transfer table.
QString LoginErrorText(int code) { return code > 0 ? CurlErrorText(code) : AccountErrorText(code); }

QString CurlErrorText(int code) {
  // The table holds codes 1 to 100 at index code - 1: 0, 101 and a null entry such as 16 all fall
  // back to the unknown text, and the bounds test keeps the index in range.
  if (code < 1 || code > static_cast<int>(std::size(kCurlTexts)) || !kCurlTexts[code - 1])
    return QString::fromUtf8(kUnknown);
  return QString::fromUtf8(kCurlTexts[code - 1]);
}

QString AccountErrorText(int code) {
  // find_if returns end when no row matches, for example -900, and the unknown text is used then.
  const auto* end = std::end(kAccountTexts);
  const auto* match = std::find_if(std::begin(kAccountTexts), end,
                                   [code](const AccountText& row) { return row.code == code; });
  // The texts are UTF-8 literals, so they are converted with fromUtf8 rather than the local
  // encoding.
  return QString::fromUtf8(match == end ? kUnknown : match->text);
}
