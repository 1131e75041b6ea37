<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HeldArchiveNotice</name>
    <message>
        <source>archive is on its way, pls wait</source>
        <translation>稿件正在提交，请稍候</translation>
    </message>
    <message>
        <source>archive submitted, the file was not added</source>
        <translation>稿件已提交，未添加该视频</translation>
    </message>
</context>
<context>
    <name>StartupError</name>
    <message>
        <source>The program cannot start: its data folder cannot be written. Check who owns the folder and its rights.</source>
        <translation>程序无法启动：数据文件夹无法写入。请检查该文件夹的所有者和权限。</translation>
    </message>
</context>
<context>
    <name>UiAddPixWidget</name>
    <message>
        <source>up load your cover</source>
        <translation>上传封面</translation>
    </message>
</context>
<context>
    <name>UiAdviceDialog</name>
    <message>
        <source>you can send your advice to</source>
        <translation>您可以将意见和建议发送至</translation>
    </message>
    <message>
        <source>copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>I see</source>
        <translation>我知道了</translation>
    </message>
    <message>
        <source>has copyed to clipboard</source>
        <translation>已复制到剪贴板</translation>
    </message>
    <message>
        <source>the log has been sent</source>
        <translation>错误日志已发送，感谢反馈</translation>
    </message>
    <message>
        <source>fail to send the log, pls retry</source>
        <translation>错误日志发送失败，请稍后重试</translation>
    </message>
</context>
<context>
    <name>UiBaseDialog</name>
    <message>
        <source>info</source>
        <translation>提示</translation>
    </message>
</context>
<context>
    <name>UiButtonList</name>
    <message>
        <source>prePage</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>nextPage</source>
        <translation>下一页</translation>
    </message>
</context>
<context>
    <name>UiConfirmDialog</name>
    <message>
        <source>I see</source>
        <translation>我知道了</translation>
    </message>
    <message>
        <source>wait for a while</source>
        <translation>再等等</translation>
    </message>
    <message>
        <source>I want leave</source>
        <translation>任性离开</translation>
    </message>
</context>
<context>
    <name>UiEditArchive</name>
    <message>
        <source>1 base info</source>
        <translation>1 基础信息</translation>
    </message>
    <message>
        <source>2 detail info</source>
        <translation>2 详细资料</translation>
    </message>
    <message>
        <source>3 cover info</source>
        <translation>3 上传封面</translation>
    </message>
    <message>
        <source>edit archive</source>
        <translation>编辑稿件信息</translation>
    </message>
    <message>
        <source>the archive info is not complete</source>
        <translation>请将稿件信息填写完整后再提交</translation>
    </message>
    <message>
        <source>use template</source>
        <translation>使用模板</translation>
    </message>
</context>
<context>
    <name>UiEditBaseInfo</name>
    <message>
        <source>this partion accepts reprints only</source>
        <translation>该分区仅接受转载稿件</translation>
    </message>
    <message>
        <source>make by self</source>
        <translation>自制</translation>
    </message>
    <message>
        <source>next step</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>no event</source>
        <translation>不参加任何活动</translation>
    </message>
    <message>
        <source>partion:</source>
        <translation>选择分区</translation>
    </message>
    <message>
        <source>please select a type</source>
        <translation>投稿类型不可为空</translation>
    </message>
    <message>
        <source>refer can&apos;t be empty</source>
        <translation>转载来源不可为空</translation>
    </message>
    <message>
        <source>reprint</source>
        <translation>转载</translation>
    </message>
    <message>
        <source>select your partion</source>
        <translation>请选择分区，合适的分区有利于投稿通过</translation>
    </message>
    <message>
        <source>selected:</source>
        <translation>您当前选择的分区是：</translation>
    </message>
    <message>
        <source>the partion can&apos;t be empty</source>
        <translation>请选择一个分区</translation>
    </message>
    <message>
        <source>the refer can&apos;t be empty</source>
        <translation>转载视频请注明来源，如sm号等</translation>
    </message>
    <message>
        <source>the refer can&apos;t be longer than 80</source>
        <translation>输入上限80个字符</translation>
    </message>
    <message>
        <source>type:</source>
        <translation>投稿类型</translation>
    </message>
</context>
<context>
    <name>UiEditCoverInfo</name>
    <message>
        <source>archive cover</source>
        <translation>稿件封面</translation>
    </message>
    <message>
        <source>reselect</source>
        <translation>重新选择</translation>
    </message>
    <message>
        <source>submit archive</source>
        <translation>提交稿件</translation>
    </message>
    <message>
        <source>last step</source>
        <translation>上一步</translation>
    </message>
</context>
<context>
    <name>UiEditDetailInfo</name>
    <message>
        <source>&lt;font color=&apos;#222222&apos;&gt;desc:&lt;/font&gt;</source>
        <translation>&lt;font color=&apos;#222222&apos;&gt;视频介绍&lt;/font&gt;</translation>
    </message>
    <message>
        <source>&lt;font color=&apos;#222222&apos;&gt;labels:&lt;/font&gt;</source>
        <translation>&lt;font color=&apos;#222222&apos;&gt;标签&lt;/font&gt;</translation>
    </message>
    <message>
        <source>&lt;font color=&apos;#99a2aa&apos;&gt; labels&lt;/font&gt;</source>
        <translation>&lt;font color=&apos;#99a2aa&apos;&gt; 个标签&lt;/font&gt;</translation>
    </message>
    <message>
        <source>&lt;font color=&apos;#99a2aa&apos;&gt;you can input &lt;/font&gt;</source>
        <translation>&lt;font color=&apos;#99a2aa&apos;&gt;还可以输入 &lt;/font&gt;</translation>
    </message>
    <message>
        <source>archive title</source>
        <translation>稿件标题</translation>
    </message>
    <message>
        <source>desc can&apos;t be empty</source>
        <translation>简介不可为空</translation>
    </message>
    <message>
        <source>desc lenth can&apos;t be longer than 250</source>
        <translation>稿件描述不能多于250个字符</translation>
    </message>
    <message>
        <source>next step</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>previous step</source>
        <translation>上一步</translation>
    </message>
    <message>
        <source>the desc can&apos;t be empty</source>
        <translation>合适的简介有利于稿件通过，同时可以提升在分区、搜索中的展现机会</translation>
    </message>
    <message>
        <source>the title can&apos;t be empty</source>
        <translation>请输入稿件标题</translation>
    </message>
    <message>
        <source>title can&apos;t be empty</source>
        <translation>标题不可为空</translation>
    </message>
    <message>
        <source>title lenth can&apos;t be longer than 80</source>
        <translation>标题不能超过80个字符</translation>
    </message>
</context>
<context>
    <name>UiEditFinishedDialog</name>
    <message>
        <source>submitted successfully</source>
        <translation>投稿成功</translation>
    </message>
    <message>
        <source>waiting for reviewing</source>
        <translation>稿件正在等待审核</translation>
    </message>
    <message>
        <source>submitted failed</source>
        <translation>投稿失败</translation>
    </message>
    <message>
        <source>network mistake</source>
        <translation>网络错误，请稍后重试</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>UiEditVideoDialog</name>
    <message>
        <source>desc</source>
        <translation>分P简介</translation>
    </message>
    <message>
        <source>edit video info</source>
        <translation>编辑分P信息</translation>
    </message>
    <message>
        <source>please fill in the video&apos;s desc</source>
        <translation>请填写分P简介</translation>
    </message>
    <message>
        <source>please fill in the video&apos;s title</source>
        <translation>请填写分P标题</translation>
    </message>
    <message>
        <source>save the partion&apos;s info</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>the desc can&apos;t be longer than 250</source>
        <translation>简介不能超过250个字符</translation>
    </message>
    <message>
        <source>the title can&apos;t be longer than 80</source>
        <translation>标题不能超过80个字符</translation>
    </message>
    <message>
        <source>title</source>
        <translation>分P标题</translation>
    </message>
    <message>
        <source>notify</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>edit failed</source>
        <translation>修改失败</translation>
    </message>
</context>
<context>
    <name>UiFunctionWidget</name>
    <message>
        <source>add video</source>
        <translation>新建投稿</translation>
    </message>
    <message>
        <source>all start</source>
        <translation>全部开始</translation>
    </message>
    <message>
        <source>all pause</source>
        <translation>全部暂停</translation>
    </message>
    <message>
        <source>refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>auto shutdown</source>
        <translation>所有稿件提交后自动关机</translation>
    </message>
</context>
<context>
    <name>UiLabelInputLayout</name>
    <message>
        <source>press enter to input labels(within 10 labels)</source>
        <translation>按回车键完成输入</translation>
    </message>
</context>
<context>
    <name>UiLabelWidget</name>
    <message>
        <source>the label already exist</source>
        <translation>该标签已经存在</translation>
    </message>
    <message>
        <source>the label can&apos;t be empty</source>
        <translation>标签不可为空</translation>
    </message>
    <message>
        <source>the label is longer than 20</source>
        <translation>单个标签不能超过20个字符</translation>
    </message>
    <message>
        <source>the label is over 10</source>
        <translation>不能超过10个标签</translation>
    </message>
</context>
<context>
    <name>UiLoadFailedPage</name>
    <message>
        <source>load failed,please retry~</source>
        <translation>加载失败，请重试~</translation>
    </message>
</context>
<context>
    <name>UiLoginDialog</name>
    <message>
        <source>pls enter your phone or email</source>
        <translation>请输入手机号或邮箱</translation>
    </message>
    <message>
        <source>pls enter password</source>
        <translation>请输入密码</translation>
    </message>
    <message>
        <source>pls enter captcha</source>
        <translation>请输入验证码</translation>
    </message>
    <message>
        <source>auto login</source>
        <translation>自动登录</translation>
    </message>
    <message>
        <source>register</source>
        <translation>注册账号</translation>
    </message>
    <message>
        <source>forgot password</source>
        <translation>忘记密码</translation>
    </message>
    <message>
        <source>login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>username or password can&apos;t be empty</source>
        <translation>用户名或密码不能为空</translation>
    </message>
    <message>
        <source>captcha can&apos;t be empty</source>
        <translation>验证码不能为空</translation>
    </message>
</context>
<context>
    <name>UiMainWindow</name>
    <message>
        <source>the archive could not be deleted on the site, pls delete it among the submitted ones</source>
        <translation>网站上的稿件未能删除，请在“已投稿”中删除</translation>
    </message>
    <message>
        <source>the part could not be deleted on the site, pls delete it among the submitted ones</source>
        <translation>网站上的分P未能删除，请在“已投稿”中删除</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>上传</translation>
    </message>
    <message>
        <source>add video failed, pls retry!</source>
        <translation>添加视频失败，请重试</translation>
    </message>
    <message>
        <source>commit success</source>
        <translation>稿件提交成功</translation>
    </message>
    <message>
        <source>modify video success</source>
        <translation>稿件修改成功</translation>
    </message>
    <message>
        <source>net error, get update info failed</source>
        <translation>网络错误，获取信息失败</translation>
    </message>
    <message>
        <source>no new version</source>
        <translation>当前版本已是最新</translation>
    </message>
    <message>
        <source>new version is downloading, pls check again later</source>
        <translation>发现新版本，正在下载，请稍后再检查更新</translation>
    </message>
    <message>
        <source>check success</source>
        <translation>审核通过</translation>
    </message>
    <message>
        <source>check failed</source>
        <translation>审核不通过</translation>
    </message>
    <message>
        <source>pls upload flv or mp4 video</source>
        <translation>请上传MP4或FLV格式的视频文件</translation>
    </message>
    <message>
        <source>pls do not upload video over 2G</source>
        <translation>请不要上传超过2G的视频文件</translation>
    </message>
    <message>
        <source>the video file does not exist</source>
        <translation>视频文件不存在，请重新选择</translation>
    </message>
    <message>
        <source>pls choose a video file, not a folder or a special file</source>
        <translation>请选择视频文件，不能是文件夹或特殊文件</translation>
    </message>
    <message>
        <source>the video file is empty</source>
        <translation>视频文件是空的（0字节），无法上传</translation>
    </message>
    <message>
        <source>the file was not taken: the archive on the uploading page does not hold this part</source>
        <translation>文件没有更换：上传列表中的这个稿件里没有这个分P</translation>
    </message>
    <message>
        <source>pls do not upload same video</source>
        <translation>请不要重复上传相同视频</translation>
    </message>
    <message>
        <source>select file</source>
        <translation>选择文件</translation>
    </message>
    <message>
        <source>Self-defined files(*.mp4 *.flv)</source>
        <translation>自定义类型(*.mp4 *.flv)</translation>
    </message>
    <message>
        <source>has logged in</source>
        <translation>您已经登录</translation>
    </message>
    <message>
        <source>Uncompleted upload work?</source>
        <translation>还有视频没上传完成~确定离开么？</translation>
    </message>
    <message>
        <source>Unsubmitted archives exist, sure to exit?</source>
        <translation>还有稿件没有提交~确定离开么？</translation>
    </message>
    <message>
        <source>I won&apos;t upload the video when you are not here</source>
        <translation>才不会在离开后悄悄上传</translation>
    </message>
    <message>
        <source>The video has not been created. Others can&apos;t see it</source>
        <translation>稿件并未生成，其他用户无法看到</translation>
    </message>
    <message>
        <source>I&apos;ll store the progress of uploading</source>
        <translation>不过会帮你保存进度</translation>
    </message>
    <message>
        <source>The data will be delete in 1 days unless you submit it</source>
        <translation>超过1天会被删除</translation>
    </message>
    <message>
        <source>wait</source>
        <translation>再等等</translation>
    </message>
    <message>
        <source>I know</source>
        <translation>我知道了</translation>
    </message>
    <message>
        <source>leave</source>
        <translation>任性离开</translation>
    </message>
    <message>
        <source>upload success</source>
        <translation>上传成功</translation>
    </message>
    <message>
        <source>edit video information</source>
        <translation>填写稿件信息并完成投稿 〉</translation>
    </message>
    <message>
        <source>Pls add a video to this archive</source>
        <translation>不能提交空稿件（至少有一个视频）</translation>
    </message>
    <message>
        <source>Pls wait for all videos uploading complete</source>
        <translation>视频上传完成后将自动提交稿件</translation>
    </message>
</context>
<context>
    <name>UiNavigationWidget</name>
    <message>
        <source>uploading</source>
        <translation>正在投稿</translation>
    </message>
    <message>
        <source>uploaded</source>
        <translation>已投稿</translation>
    </message>
</context>
<context>
    <name>UiNoVideoWidget</name>
    <message>
        <source>select file</source>
        <translation>选择文件</translation>
    </message>
    <message>
        <source>Self-defined files(*.mp4 *.flv)</source>
        <translation>自定义类型(*.mp4 *.flv)</translation>
    </message>
</context>
<context>
    <name>UiNoticeDialog</name>
    <message>
        <source>upload success</source>
        <translation>上传成功</translation>
    </message>
    <message>
        <source>upload failed</source>
        <translation>上传失败</translation>
    </message>
</context>
<context>
    <name>UiPartionListItem</name>
    <message>
        <source>related</source>
        <translation>相关</translation>
    </message>
</context>
<context>
    <name>UiPhotoShotDialog</name>
    <message>
        <source>the result pixmap</source>
        <translation>封面预览</translation>
    </message>
    <message>
        <source>suggest to use 900*600 cover</source>
        <translation>建议使用900*600的封面</translation>
    </message>
    <message>
        <source>if the cover is different from the video, or no cover upload,the video will use the capture in the video</source>
        <translation>封面与视频内容不符或未上传封面时，将使用视频截图作为封面</translation>
    </message>
    <message>
        <source>select png</source>
        <translation>选择图片</translation>
    </message>
    <message>
        <source>Self-defined fils(*.png *.jpg *.gif)</source>
        <translation>自定义类型(*.png *.jpg *.gif)</translation>
    </message>
</context>
<context>
    <name>UiPixEditWidget</name>
    <message>
        <source>I see</source>
        <translation>我知道了</translation>
    </message>
    <message>
        <source>please upload .png .jpg or .gif picture</source>
        <translation>请上传.png、.jpg或.gif格式的图片</translation>
    </message>
    <message>
        <source>the pic too big, please select another one smaller than 5MB</source>
        <translation>图片太大了，请选择小于5MB的图片</translation>
    </message>
    <message>
        <source>load pix failed, pls re-select</source>
        <translation>图片加载失败，请重新选择</translation>
    </message>
    <message>
        <source>the picture too long or too wide, pls re-select</source>
        <translation>图片过长或过宽，请重新选择</translation>
    </message>
    <message>
        <source>the picture is too wide</source>
        <translation>图片太宽了</translation>
    </message>
    <message>
        <source>the picture is too long</source>
        <translation>图片太长了</translation>
    </message>
</context>
<context>
    <name>UiSearchFailedPage</name>
    <message>
        <source>we can&apos;t find such a video</source>
        <translation>没有找到相关的稿件</translation>
    </message>
</context>
<context>
    <name>UiSettingDialog</name>
    <message>
        <source>config</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>task manage</source>
        <translation>任务管理</translation>
    </message>
    <message>
        <source>upload count at the same time</source>
        <translation>同时上传视频数</translation>
    </message>
    <message>
        <source>close to system tray</source>
        <translation>关闭时最小化到系统托盘</translation>
    </message>
    <message>
        <source>remind me while quit with uploading</source>
        <translation>视频未上传完退出时提醒我</translation>
    </message>
    <message>
        <source>remind me while quit without submit</source>
        <translation>稿件未提交退出时提醒我</translation>
    </message>
    <message>
        <source>remind me when a video upload finished</source>
        <translation>上传完成后提醒我</translation>
    </message>
    <message>
        <source>remind me when a new version comes</source>
        <translation>有新版本时提醒我</translation>
    </message>
    <message>
        <source>check update</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>about</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>&lt;quorvane user license&gt;</source>
        <translation>《quorvane使用协议》</translation>
    </message>
    <message>
        <source>quorvane owns the copyright of this software</source>
        <translation>本软件版权归quorvane所有</translation>
    </message>
</context>
<context>
    <name>UiSystemTray</name>
    <message>
        <source>open MainWindow</source>
        <translation>打开主界面</translation>
    </message>
    <message>
        <source>start all</source>
        <translation>全部开始</translation>
    </message>
    <message>
        <source>pause all</source>
        <translation>全部暂停</translation>
    </message>
    <message>
        <source>check update</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>退出</translation>
    </message>
</context>
<context>
    <name>UiTemplateDialog</name>
    <message>
        <source>use template</source>
        <translation>使用模板</translation>
    </message>
</context>
<context>
    <name>UiTitleBar</name>
    <message>
        <source>feed_back</source>
        <translation>反馈</translation>
    </message>
    <message>
        <source>feedback</source>
        <translation>意见反馈</translation>
    </message>
    <message>
        <source>minimum</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>logout</source>
        <translation>退出登录</translation>
    </message>
    <message>
        <source>please login</source>
        <translation>请登录</translation>
    </message>
</context>
<context>
    <name>UiUpdateDialog</name>
    <message>
        <source>current version</source>
        <translation>当前版本</translation>
    </message>
    <message>
        <source>has published</source>
        <translation>版本震撼发布！</translation>
    </message>
    <message>
        <source>Go to update</source>
        <translation>立即更新</translation>
    </message>
    <message>
        <source>Ignore it</source>
        <translation>暂不更新</translation>
    </message>
</context>
<context>
    <name>UiUploadVideoItem</name>
    <message>
        <source>upload failed</source>
        <translation>上传失败！</translation>
    </message>
    <message>
        <source>waiting to retry</source>
        <translation>等待自动重试中...</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>手动重试</translation>
    </message>
    <message>
        <source>upload finished</source>
        <translation>上传完成！</translation>
    </message>
</context>
<context>
    <name>UiUploadVideoScrollWidget</name>
    <message>
        <source>select file</source>
        <translation>选择文件</translation>
    </message>
    <message>
        <source>Self-defined files(*.mp4 *.flv)</source>
        <translation>自定义类型(*.mp4 *.flv)</translation>
    </message>
    <message>
        <source>pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Are u sure to delete this video?</source>
        <translation>确定要删除这个视频吗？</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>UiUploadedVideoInfoWidget</name>
    <message>
        <source>edit the video&apos;s info</source>
        <translation>编辑稿件信息</translation>
    </message>
    <message>
        <source>Are u sure to delete this archive?</source>
        <translation>确定要删除这个稿件吗？</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>notify</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>delete failed</source>
        <translation>删除失败</translation>
    </message>
</context>
<context>
    <name>UiUploadedVideoScrollWidget</name>
    <message>
        <source>select file</source>
        <translation>选择文件</translation>
    </message>
    <message>
        <source>Self-defined files(*.mp4 *.flv)</source>
        <translation>自定义类型(*.mp4 *.flv)</translation>
    </message>
    <message>
        <source>edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Are u sure to delete this video?</source>
        <translation>确定要删除这个视频吗？</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>notify</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>delete failed</source>
        <translation>删除失败</translation>
    </message>
    <message>
        <source>change the order error</source>
        <translation>调整视频顺序失败</translation>
    </message>
</context>
<context>
    <name>UiUploadingVideoWidget</name>
    <message>
        <source>partion&apos;s label</source>
        <translation>分区：</translation>
    </message>
    <message>
        <source>label&apos;s label</source>
        <translation>标签：</translation>
    </message>
    <message>
        <source>the complete info</source>
        <translation>稿件信息完成度：</translation>
    </message>
    <message>
        <source>has not write</source>
        <translation>未填写</translation>
    </message>
    <message>
        <source>edit and upload</source>
        <translation>编辑并投稿</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Are u sure to delete this archive?</source>
        <translation>确定要删除这个稿件吗？</translation>
    </message>
</context>
<context>
    <name>UiUserLoginInfo</name>
    <message>
        <source>please login</source>
        <translation>请登录</translation>
    </message>
    <message>
        <source>menu</source>
        <translation>菜单</translation>
    </message>
    <message>
        <source>get info error</source>
        <translation>获取信息失败</translation>
    </message>
</context>
<context>
    <name>VideoUploadManager</name>
    <message>
        <source>pending</source>
        <translation>等待上传中</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>暂停中</translation>
    </message>
    <message>
        <source>upload success</source>
        <translation>上传成功</translation>
    </message>
    <message>
        <source>&lt;font color=&apos;#ff709f&apos; font-size=&apos;14px&apos;&gt;upload failed&lt;/font&gt;</source>
        <translation>&lt;font color=&apos;#ff709f&apos; font-size=&apos;14px&apos;&gt;上传失败&lt;/font&gt;</translation>
    </message>
</context>
</TS>
