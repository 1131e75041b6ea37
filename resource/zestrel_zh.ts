<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>UiMainWindow</name>
    <message>
        <source>Upload</source>
        <translation>上传</translation>
    </message>
</context>
</TS>
